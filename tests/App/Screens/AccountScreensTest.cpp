// The account screens against the development web service on its default
// port (in a network namespace of this test's own) and a private Secret
// Service: sign-in, the server store, remember-me, sign-up, reset, and a
// screenshot of every screen.
#include "App/Data/DataBase.h"
#include "App/Screens/Account/ForgotPassword.h"
#include "App/Screens/Account/Login.h"
#include "App/Screens/Account/Profile.h"
#include "App/Screens/Account/Signup.h"
#include "App/Screens/ScreenRegistry.h"
#include "ChannelSettings.h"
#include "Platform/Storyboard/Storyboard.h"
#include "tests/support/credentials/CredentialAnswers.h"
#include "tests/support/keyring/KeyringItems.h"
#include "tests/support/log/CapturedLog.h"
#include "tests/support/webservice/DefaultPortWebService.h"
#include "tests/support/widgets/AlertCatcher.h"
#include "tests/support/widgets/Screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include <memory>

namespace {

// Upper limit for the waits that can include a reply from the web service. The waits that pass no
// limit use QTest::qWaitFor's default of five seconds.
constexpr int kWaitMilliseconds = 20000;

// One web service serves the whole suite, while the storyboard, the alert catcher and the captured
// log are new for each test. Counts of alerts and log lines therefore start at zero in each test.
class AccountScreens : public testing::Test {
protected:
    static void SetUpTestSuite() { webService = new DefaultPortWebService(); }
    static void TearDownTestSuite() {
        delete webService;
        webService = nullptr;
    }

    void SetUp() override {
        QSettings().clear();
        // The scenario lives in the shared service and outlasts the test that set it, so it is put
        // back before each test.
        webService->setScenario(QStringLiteral("normal"));
        QString error;
        auto file = StoryboardFile::read(QStringLiteral(":/Main.storyboard"), error);
        ASSERT_TRUE(file) << error.toStdString();
        ControllerRegistry registry;
        registry.registerWindowController(QStringLiteral("MainWindowController"), [] {
            return std::make_unique<StoryboardWindowController>();
        });
        registerScreens(registry);
        storyboard = Storyboard::make(std::move(*file), std::move(registry), error);
        ASSERT_TRUE(storyboard) << error.toStdString();
    }

    Login& openLogin() {
        window = storyboard->showScene(QStringLiteral("ClassicWindow"));
        // The cast is unchecked: it relies on the ClassicWindow scene having the sign-in screen as
        // its content. The fixture keeps the window's pointer for the checks but never deletes it.
        return *static_cast<Login*>(window->contentViewController());
    }

    // The controller of the sheet the screen's window shows now.
    template <typename Controller> Controller* sheet() {
        QDialog* dialog = nullptr;
        // The sheet may open a little after the click, so the dialog is polled for. findChild
        // returns the first match, which is why a test that opens several sheets must see the
        // earlier one destroyed first. Null comes back when no dialog appears or it holds another
        // controller, and callers check for that.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (dialog = window->window()->findChild<QDialog*>()) != nullptr; }));
        return dialog ? dialog->findChild<Controller*>() : nullptr;
    }

    // Counts through a DataBase of its own, so the result is what the store holds and not what a
    // screen has in memory.
    static std::size_t storedServers() { return DataBase().getAllServers().size(); }

    // What an earlier run left: a stored server (so the load step asks for no
    // list) and a remembered sign-in.
    static void rememberEarlierRun(const std::string& password) {
        {
            DataBase store;
            store.createTableNamed();
            store.insertServer(
                QTServerElement(nlohmann::json{{"sid", "9999"}, {"country", "Test"}}));
        }
        QSettings().setValue(QStringLiteral("UserName"), QStringLiteral("someone@example.org"));
        // A failed assertion leaves only this helper, not the test that called it, so callers wrap
        // the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(KeyringItems::write("Password", password));
    }

    static DefaultPortWebService* webService;
    std::unique_ptr<Storyboard> storyboard;
    StoryboardWindowController* window = nullptr;
    AlertCatcher alerts;
    CapturedLog log;
};

DefaultPortWebService* AccountScreens::webService = nullptr;

// Keeps the order in which the alerts appeared, so a test can compare the whole sequence or look
// at the last one.
QStringList alertTexts(const AlertCatcher& alerts) {
    QStringList texts;
    for (const auto& caught : alerts.caught()) {
        texts << caught.text;
    }
    return texts;
}

TEST_F(AccountScreens, SignInFirstRunStoresTheListThenSignsInAndRemembers) {
    Login& login = openLogin();
    EXPECT_TRUE(login.LoginEmainTxt->text().isEmpty());
    EXPECT_TRUE(login.LoginPasswordSecTxt->text().isEmpty());
    // With no server stored yet, loading the screen requests the list. Its arrival is awaited
    // before any sign-in, which keeps the two replies apart.
    ASSERT_TRUE(QTest::qWaitFor([] { return storedServers() > 0; }, kWaitMilliseconds));
    saveScreenshot(window->window(), QStringLiteral("classic-login"));

    // An empty field is refused before anything is sent.
    login.DoLogin(login.BtnLogin);
    login.LoginEmainTxt->setText(QStringLiteral("kavrin-test"));
    login.DoLogin(login.BtnLogin);
    // There is no wait before this check: both refusals must be shown within the DoLogin call
    // itself. The two alerts are also the base for the "more than two" below.
    EXPECT_EQ(alertTexts(alerts), (QStringList{QStringLiteral("Email not provided"),
                                               QStringLiteral("Password not provided")}));

    login.LoginPasswordSecTxt->setText(QStringLiteral("wrong"));
    login.DoLogin(login.BtnLogin);
    ASSERT_TRUE(QTest::qWaitFor([this] { return alerts.caught().size() > 2; }, kWaitMilliseconds));
    EXPECT_EQ(alertTexts(alerts).last(), QStringLiteral("Authentication Fail"));
    // Three presses so far and one response: the two with an empty field never reached the
    // service.
    EXPECT_EQ(log.countContaining("Login Response is"), 1U) << "a refused press sent a request";

    // Show, hide, then a new password: the sign-in reads the secure field.
    login.LoginPasswordSecTxt->setText(QStringLiteral("old"));
    login.BtnLoginShowPassword->click();
    EXPECT_EQ(login.LoginPasswordTxt->text(), QStringLiteral("old"));
    login.BtnLoginShowPassword->click();
    login.LoginPasswordSecTxt->setText(QStringLiteral("wrong-again"));
    // Setting the secure field while the clear one is hidden leaves the clear one at its old text.
    // The two fields may differ at this point, so a sign-in has to read the right one.
    EXPECT_EQ(login.LoginPasswordTxt->text(), QStringLiteral("old"));
    // Shown again and corrected in the clear field: the correction signs in.
    login.BtnLoginShowPassword->click();
    ASSERT_TRUE(login.LoginPasswordTxt->isVisible());
    login.LoginPasswordTxt->selectAll();
    // Key events are used instead of setText because QLineEdit emits textEdited only for a user's
    // edits, and this step stands for a correction made by hand.
    QTest::keyClick(login.LoginPasswordTxt, Qt::Key_Backspace);
    QTest::keyClicks(login.LoginPasswordTxt, QStringLiteral("kavrin-test-password"));
    login.BtnLoginRememberMe->setChecked(true);
    QTest::mouseClick(login.BtnLogin, Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return log.has("Showing scene Home"); }, kWaitMilliseconds));
    EXPECT_EQ(login.glo()->UserName(), std::optional<std::string>("kavrin-test"));
    EXPECT_EQ(login.glo()->Password(), std::optional<std::string>("kavrin-test-password"));
    ASSERT_NE(login.glo()->LoginModel(), nullptr);
    EXPECT_EQ(login.glo()->LoginModel()->result(), std::optional<std::string>("success"));
    EXPECT_EQ(QSettings().value(QStringLiteral("UserName")).toString(),
              QStringLiteral("kavrin-test"));
    // Remember-me splits the sign-in: the name goes to the settings, the password to the keyring
    // only.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("Password")));
    // The password may still be on its way to the keyring when the Home scene shows, so the store
    // is settled before the item is read.
    settleCredentialStore();
    EXPECT_EQ(KeyringItems::read("Password"), std::optional<std::string>("kavrin-test-password"));
    // Two refused presses and one failed authentication make three, so the successful sign-in
    // added no alert.
    EXPECT_EQ(alerts.caught().size(), 3U);
    // The public address came with the sign-in.
    ASSERT_TRUE(
        QTest::qWaitFor([&login] { return login.glo()->ip() != nullptr; }, kWaitMilliseconds));
    EXPECT_TRUE(login.glo()->ip()->country().has_value());
}

TEST_F(AccountScreens, ASecondRunSendsNoListRequestAndFillsTheSavedCredentials) {
    ASSERT_NO_FATAL_FAILURE(rememberEarlierRun("kavrin-test-password"));
    Login& login = openLogin();
    EXPECT_EQ(login.LoginEmainTxt->text(), QStringLiteral("someone@example.org"));
    // The name is there as soon as the screen opens, since it comes from the settings. The
    // password is awaited because the keyring answers later.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return login.LoginPasswordSecTxt->text() == QStringLiteral("kavrin-test-password");
    }));
    EXPECT_EQ(login.LoginPasswordTxt->text(), QStringLiteral("kavrin-test-password"));

    // Remember-me off: the saved values stay; an HTML page is "unavailable".
    webService->setScenario(QStringLiteral("html-page"));
    login.LoginEmainTxt->setText(QStringLiteral("other"));
    login.DoLogin(login.BtnLogin);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !alerts.caught().empty(); }, kWaitMilliseconds));
    EXPECT_EQ(alertTexts(alerts),
              QStringList{QStringLiteral("Service unavailable, please try again later.")});
    // "other" was typed but remember-me is off, so the name saved by the earlier run must survive
    // the attempt.
    EXPECT_EQ(QSettings().value(QStringLiteral("UserName")).toString(),
              QStringLiteral("someone@example.org"));
    // A list requested at load went out before the sign-in and would be stored by now.
    EXPECT_EQ(storedServers(), 1U);
}

TEST_F(AccountScreens, SignupAndResetShowTheirAnswers) {
    Login& login = openLogin();
    login.BtnLoginSignup->click();
    Signup* signup = sheet<Signup>();
    ASSERT_NE(signup, nullptr);
    saveScreenshot(window->window(), QStringLiteral("classic-signup"), signup->view()->window());
    signup->SignupEmailTxt->setText(QStringLiteral("new@example.org"));
    signup->SignupUserNameTxt->setText(QStringLiteral("New"));
    signup->DoSignup(signup->BtnSignup);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !alerts.caught().empty(); }, kWaitMilliseconds));
    EXPECT_EQ(alertTexts(alerts).last(),
              QStringLiteral("Signup successfull. Please chack your email."));
    EXPECT_TRUE(log.has("Signup successfull"));
    signup->dismissController(nullptr);
    QPointer<Signup> gone(signup);
    // The reset sheet is looked up in the same window next, and sheet() takes the first dialog it
    // finds, so the sign-up sheet has to be destroyed before that.
    ASSERT_TRUE(QTest::qWaitFor([&gone] { return gone.isNull(); }));

    login.BtnLoginForgot->click();
    // A QPointer turns null when its object is deleted, which is how the check at the end sees
    // that the screen closed.
    QPointer<ForgotPassword> forgot(sheet<ForgotPassword>());
    ASSERT_FALSE(forgot.isNull());
    saveScreenshot(window->window(), QStringLiteral("classic-forgot"), forgot->view()->window());
    forgot->TxtEmail->setText(QStringLiteral("kavrin-test@example.org"));
    // Counted before the press, so that the wait ends only on a new alert and last() is the answer
    // to this request.
    const std::size_t before = alerts.caught().size();
    forgot->DoForgot(forgot->BtnForgot);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return alerts.caught().size() > before; }, kWaitMilliseconds));
    EXPECT_EQ(alertTexts(alerts).last(), QStringLiteral("Successfull, Please chack your email."));
    EXPECT_TRUE(QTest::qWaitFor([&forgot] { return forgot.isNull(); }))
        << "the reset screen stays open after its alert";
}

TEST_F(AccountScreens, ProfileShowsTheNameAndEveryScreenIsPictured) {
    // The login model belongs to a shared object, not to the fixture, so one left by an earlier
    // test would fill the name that must be empty here.
    Global::sharedInstance().setLoginModel(nullptr);
    auto emptyProfile = storyboard->instantiateWindowController(QStringLiteral("Profile"));
    auto* profile = static_cast<Profile*>(emptyProfile->contentViewController());
    EXPECT_TRUE(profile->UpgradeUserName->text().isEmpty());

    QTLogin login;
    login.setName(nlohmann::json("Ada Lovelace"));
    // Set before the screens are made: Profile's name is checked right after it is shown, without
    // a wait.
    Global::sharedInstance().setLoginModel(std::make_shared<QTLogin>(login));
    for (const char* scene : {"Home", "Profile", "About", "Exit"}) {
        auto shown = storyboard->instantiateWindowController(QString::fromUtf8(scene));
        ASSERT_NE(shown, nullptr) << scene;
        shown->window()->show();
        if (QString::fromUtf8(scene) == QLatin1String("Profile")) {
            EXPECT_EQ(
                static_cast<Profile*>(shown->contentViewController())->UpgradeUserName->text(),
                QStringLiteral("Ada Lovelace"));
        }
        // The whole name is lowered after the scene is filled in, so "Home" is saved as
        // classic-home.
        saveScreenshot(shown->window(), QStringLiteral("classic-%1").arg(scene).toLower());
    }
}

// The status is compared with its case. The first test signs in on "success"; here the service
// answers "Success" to the same credentials and is refused.
TEST_F(AccountScreens, ACapitalisedSuccessIsARefusal) {
    webService->setScenario(QStringLiteral("capitalised-success"));
    Login& login = openLogin();
    login.LoginEmainTxt->setText(QStringLiteral("kavrin-test"));
    login.LoginPasswordSecTxt->setText(QStringLiteral("kavrin-test-password"));
    login.DoLogin(login.BtnLogin);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !alerts.caught().empty(); }, kWaitMilliseconds));
    EXPECT_EQ(alertTexts(alerts), QStringList{QStringLiteral("Authentication Fail")});
    // Shows that the refusal came from reading this very status, and not from a reply that failed
    // in some other way.
    EXPECT_TRUE(log.has("server response status Success"));
    EXPECT_FALSE(log.has("Showing scene Home"));
}

// Refusals show the service's own words; a reply without them, the fixed text.
TEST_F(AccountScreens, SignupAndResetRefusalsAndUnreadableReplies) {
    const QString unreadable =
        QStringLiteral("The service's answer could not be read. Please try again later.");
    // Each row is one request: signup chooses between the sign-up and the reset sheet, and name
    // counts only for sign-up. Rows that leave name out use "New"; only the row with the empty
    // e-mail address overrides it.
    const struct {
        const char* scenario;
        bool signup;
        const char* email;
        QString expected;
        const char* name = "New";
    } cases[] = {
        {"normal", true, "kavrin-test@example.org",
         QStringLiteral("An account with this e-mail address already exists.")},
        // Neither field is checked here: the service answers the empty request.
        {"normal", true, "", QStringLiteral("Please enter your name and a valid e-mail address."),
         ""},
        {"normal", false, "nobody@example.org",
         QStringLiteral("No account uses this e-mail address.")},
        {"html-page", true, "new@example.org", unreadable},
        {"json-array", false, "kavrin-test@example.org", unreadable},
        {"without-message", true, "kavrin-test@example.org", unreadable},
        {"without-message", false, "nobody@example.org", unreadable},
    };
    // The one window serves all rows, and each row opens its own sheet on it.
    openLogin();
    for (const auto& each : cases) {
        const std::string name = std::string(each.scenario) + (each.signup ? " signup" : " reset");
        webService->setScenario(QString::fromUtf8(each.scenario));
        const std::size_t before = alerts.caught().size();
        // Holds either kind of screen through their common base, so the checks after the branch
        // are the same for both.
        QPointer<AppEngine> shown;
        if (each.signup) {
            static_cast<Login*>(window->contentViewController())->BtnLoginSignup->click();
            Signup* signup = sheet<Signup>();
            ASSERT_NE(signup, nullptr) << name;
            shown = signup;
            signup->SignupEmailTxt->setText(QString::fromUtf8(each.email));
            signup->SignupUserNameTxt->setText(QString::fromUtf8(each.name));
            signup->DoSignup(signup->BtnSignup);
        } else {
            static_cast<Login*>(window->contentViewController())->BtnLoginForgot->click();
            ForgotPassword* forgot = sheet<ForgotPassword>();
            ASSERT_NE(forgot, nullptr) << name;
            shown = forgot;
            forgot->TxtEmail->setText(QString::fromUtf8(each.email));
            forgot->DoForgot(forgot->BtnForgot);
        }
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return alerts.caught().size() > before; }, kWaitMilliseconds))
            << name;
        EXPECT_EQ(alertTexts(alerts).last().toStdString(), each.expected.toStdString()) << name;
        // The log is never emptied between rows, so this covers the current row and those before
        // it.
        EXPECT_FALSE(log.has("Signup successfull")) << name;
        ASSERT_FALSE(shown.isNull()) << name << ": a refused screen stays open";
        shown->dismissController(nullptr);
        // The next row finds its sheet by taking the window's first dialog, so this one must
        // really be gone and not merely dismissed.
        ASSERT_TRUE(QTest::qWaitFor([&shown] { return shown.isNull(); })) << name;
    }
}

// Reads the password as a screen does. GetSavedValueWithKey hands its result to a callback, which
// answerOf turns into a return value; nullopt means that nothing is saved.
std::optional<QString> savedPassword(AppEngine& screen) {
    return answerOf([&screen](auto done) {
        screen.GetSavedValueWithKey(QStringLiteral("Password"), std::move(done));
    });
}

TEST_F(AccountScreens, APasswordInTheSettingsMovesOnceToTheSecretService) {
    QSettings().setValue(QStringLiteral("Password"), QStringLiteral("legacy-password"));
    // The keyring must start without the item, or the value found later would not prove that it
    // was moved.
    EXPECT_EQ(KeyringItems::read("Password"), std::nullopt);
    Login& login = openLogin();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return login.LoginPasswordSecTxt->text() == QStringLiteral("legacy-password"); }));
    settleCredentialStore();
    // A move and not a copy: the settings lose the password while the keyring gains it.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("Password")));
    EXPECT_EQ(KeyringItems::read("Password"), std::optional<std::string>("legacy-password"));
    // Once moved, the Secret Service's item is the saved value.
    QSettings().setValue(QStringLiteral("Password"), QStringLiteral("stale"));
    // The key is back in the settings with another value, but an existing keyring item wins, so
    // the move does not run a second time over it.
    EXPECT_EQ(savedPassword(login), QStringLiteral("legacy-password"));
}

TEST_F(AccountScreens, TheSavedPasswordIsTheKeyringsItemAndNothingRemovesIt) {
    Login& login = openLogin();
    QSettings().setValue(QStringLiteral("Password"), QStringLiteral("stale-copy"));
    login.SaveValueswithKey(QStringLiteral("Password"), QStringLiteral("first"));
    // Saving removes the stale copy from the settings within the call, so this needs no settling,
    // unlike the keyring item read below.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("Password")));
    settleCredentialStore();
    EXPECT_EQ(KeyringItems::read("Password"), std::optional<std::string>("first"));

    // An empty optional asks for the item's removal. Afterwards a read finds nothing, neither the
    // value "first" nor the copy that was in the settings before.
    login.SaveValueswithKey(QStringLiteral("Password"), std::nullopt);
    settleCredentialStore();
    EXPECT_EQ(KeyringItems::read("Password"), std::nullopt) << "the item is still there";
    EXPECT_EQ(savedPassword(login), std::nullopt);
    EXPECT_FALSE(QSettings().contains(QStringLiteral("Password")));
}

// A stopped Secret Service takes the calls and answers none. A blocking read
// would hold the screen's load for D-Bus's own time-out, 25 s.
TEST_F(AccountScreens, TheSignInScreenWorksWhileTheKeyringIsStopped) {
    ASSERT_NO_FATAL_FAILURE(rememberEarlierRun("saved-password"));
    const QString silent = QStringLiteral("The keyring does not answer.");
    // Stopped only after the sign-in has been remembered, because writing the item needs a service
    // that answers.
    KeyringItems::StoppedService keyring;
    ASSERT_TRUE(keyring.stopped());

    Login& login = openLogin();
    EXPECT_TRUE(window->window()->isVisible());
    // The name does not depend on the keyring, so it is filled in at once while the password is
    // still being asked for.
    EXPECT_EQ(login.LoginEmainTxt->text(), QStringLiteral("someone@example.org"));
    login.BtnLogin->click();
    EXPECT_EQ(alertTexts(alerts), QStringList{QStringLiteral("Password not provided")})
        << "the press was not handled before the keyring was given up on";
    // Once the wait for the keyring is given up, the user is told, and the password field stays
    // empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alertTexts(alerts).count(silent) == 1; },
                                kCredentialAnswerMilliseconds));
    EXPECT_TRUE(login.LoginPasswordSecTxt->text().isEmpty());

    // Remember-me while the keyring is silent: kept for the run, and saved
    // once the keyring answers again.
    login.SaveValueswithKey(QStringLiteral("Password"), QStringLiteral("typed-password"));
    // The service is still stopped here, so this answer can only come from the value kept for the
    // run.
    EXPECT_EQ(savedPassword(login), QStringLiteral("typed-password"));
    keyring.resume();
    // Nothing saves the password again after resume(): the pending write has to reach the keyring
    // by itself, which is why the item is polled for.
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            return KeyringItems::read("Password") == std::optional<std::string>("typed-password");
        },
        kCredentialAnswerMilliseconds));
    EXPECT_EQ(savedPassword(login), QStringLiteral("typed-password"));
    // The save and the reads after the first failure added no second alert about the same silent
    // keyring.
    EXPECT_EQ(alertTexts(alerts).count(silent), 1);
    EXPECT_FALSE(log.mentions("typed-password"));
}

TEST_F(AccountScreens, ASixthFavouriteShowsTheApplicationModalAlert) {
    Login& login = openLogin();
    // The screen's own store is used, not a separate one, so that the alert can be checked against
    // this screen's window.
    ASSERT_NE(login.DB(), nullptr);
    DataBase& store = *login.DB();
    store.createTableNamed();
    // Six rows, 900001 to 900006, are stored, but only the first five are marked before the limit
    // is tested.
    for (int sid = 1; sid <= 6; ++sid) {
        store.insertServer(QTServerElement(
            nlohmann::json{{"sid", std::to_string(900000 + sid)}, {"country", "Test"}}));
    }
    for (int sid = 1; sid <= 5; ++sid) {
        store.SetFav(std::to_string(900000 + sid));
    }
    EXPECT_TRUE(alerts.caught().empty());
    store.SetFav("900006");
    // Checked without a wait: SetFav must raise the alert before it returns.
    ASSERT_EQ(alerts.caught().size(), 1U);
    const auto& alert = alerts.caught().front();
    EXPECT_EQ(alert.text, QStringLiteral("You cannot favourite  more than five"));
    EXPECT_EQ(alert.modality, Qt::ApplicationModal);
    EXPECT_EQ(alert.window, window->window());
    // The refused mark leaves no trace: the sixth server stays unmarked and the count remains
    // five.
    EXPECT_EQ(store.GetFavStatus("900006"), 0);
    EXPECT_EQ(store.GetNumberOfFav(), 5);
}

// The store's file cannot be opened at load nor while the signed-in list
// arrives: each failure is logged and told, and the screen signs in again once
// it can.
TEST_F(AccountScreens, AStoreThatRaisesInAnActionIsCaught) {
    const QString path = QString::fromStdString(DataBase::filePath());
    QFile::remove(path);
    // A folder in place of the file makes opening the store fail. The file is removed first,
    // because mkpath cannot create a folder where a file of that name exists.
    ASSERT_TRUE(QDir().mkpath(path));
    Login& login = openLogin();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !alerts.caught().empty(); }, kWaitMilliseconds));
    EXPECT_EQ(alertTexts(alerts).first(),
              QStringLiteral("The server list could not be read or saved (Database failed to "
                             "open)."));
    // The alerts shown at load are counted first, so the wait after the sign-in ends only on a
    // further one, although its text is the same.
    const std::size_t alertsAtLoad = alerts.caught().size();
    login.LoginEmainTxt->setText(QStringLiteral("kavrin-test"));
    login.LoginPasswordSecTxt->setText(QStringLiteral("kavrin-test-password"));
    login.DoLogin(login.BtnLogin);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return alerts.caught().size() > alertsAtLoad; }, kWaitMilliseconds));
    EXPECT_EQ(alertTexts(alerts).last(),
              QStringLiteral("The server list could not be read or saved (Database failed to "
                             "open)."));
    EXPECT_GT(log.countContaining("Server store failed: "), 0U);

    // The store comes back as another screen's load makes it.
    ASSERT_TRUE(QDir(path).removeRecursively());
    DataBase().createTableNamed();
    const std::size_t alertsBefore = alerts.caught().size();
    login.DoLogin(login.BtnLogin);
    // Stored servers show that the list from this sign-in was written, and the unchanged alert
    // count shows that nothing failed on the way. The same screen object is used throughout, so
    // the earlier failures must not have left it unusable.
    ASSERT_TRUE(QTest::qWaitFor([] { return storedServers() > 0; }, kWaitMilliseconds));
    EXPECT_EQ(alerts.caught().size(), alertsBefore);
}

// A damaged store is told at once, in the words of the other screens, and
// neither read nor written.
TEST_F(AccountScreens, ADamagedStoreIsToldWhenTheSignInScreenLoads) {
    const QString path = QString::fromStdString(DataBase::filePath());
    // The store's folder may not exist yet, and QFile::open does not create missing folders.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // SQLite recognises its files by a fixed header. 8192 bytes of 'x' lack it, so the file opens
    // but is reported as not being a database.
    const QByteArray damaged(8192, 'x');
    file.write(damaged);
    file.close();

    openLogin();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !alerts.caught().empty(); }, kWaitMilliseconds));
    EXPECT_EQ(alerts.caught().front().text,
              QStringLiteral("The server list could not be read or saved (Database is damaged: "
                             "file is not a database)."));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comparing each byte shows that the damaged file was neither repaired, replaced nor emptied,
    // so whatever it holds is left to the user.
    EXPECT_EQ(file.readAll(), damaged);
    EXPECT_FALSE(log.mentions("Server store not ready"));
}

} // namespace
