// The all-in-one main screen against real peers: the development web service
// for sign-in, sign-up and the server list, and the real helper with real
// openvpn and the test OpenVPN server for Connect, Disconnect and an exit that
// leaves the tunnel up.
#include "App/Screens/MainController.h"
#include "App/Source/XPCConnection/XPCConnection.h"
#include "Platform/Lifetime/SharedInstance.h"
#include "Platform/Log/Log.h"
#include "tests/support/helper/GatedHelperProcess.h"
#include "tests/support/widgets/AlertCatcher.h"
#include "tests/support/widgets/Screenshot.h"
#include "tests/support/world/ConnectWindowWorld.h"
#include "tests/support/world/WorldTest.h"

#include <gtest/gtest.h>

#include <QTest>

#include <mutex>

#include <unistd.h>

namespace {

// Drives the all-in-one screen through its widgets and checks its panels, its alerts and, for the
// exit, what the helper and the VPN server report. Every test fills the server list with
// loadRefreshed before it goes further, and the connection tests then pick the first row of
// AllServers. Replies come in through the event loop, so the tests wait with waitFor instead of
// checking at once. The power button is hidden from the press until the outcome is known; its
// return marks the end of a Connect or Disconnect but not its success, so connected() is checked
// apart.
constexpr int kReplyMilliseconds = 30000;

// qWaitFor runs the event loop while it polls, so replies and timers are handled during the wait.
// It returns true as soon as the condition holds and false after 30 seconds.
bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kReplyMilliseconds);
}

class MainControllerWorldTest : public WorldTest {
protected:
    // Google Test calls this after a fatal failure too, so a test that stops halfway through the
    // refusal table still puts the scenario back to "normal".
    void TearDown() override {
        if (world != nullptr) {
            world->webService().setScenario(QStringLiteral("normal"));
        }
    }

    // A screen loaded on an empty store: its refresh fills the lists.
    void loadRefreshed(MainController& screen) {
        screen.view()->show();
        // Tests take AllServers.front() after this call, which needs at least one row; showing the
        // screen does not by itself mean the rows are there.
        ASSERT_TRUE(waitFor([&] { return !screen.AllServers.empty(); }));
    }

    std::vector<QString> alertTexts() const {
        std::vector<QString> texts;
        for (const AlertCatcher::Caught& alert : alerts.caught()) {
            texts.push_back(alert.text);
        }
        return texts;
    }

    // A fixture member exists before the test body builds its screen and outlives it. The caught
    // alerts add up over the whole test, so a step that expects one compares the count with the
    // count before it.
    AlertCatcher alerts;
};

TEST_F(MainControllerWorldTest, EmptyStoreIsRefreshedButPickerAndUrlTableStayEmpty) {
    MainController screen;
    screen.view();
    // Read before the screen is shown or any wait has run, so the span cannot depend on the
    // refresh having brought rows.
    EXPECT_EQ(screen.ServerList->columnSpan(0, 0), 4) << "the header spans the table at once";
    loadRefreshed(screen);
    // By now the refresh has filled AllServers, so a count of 1 shows that the picker is not
    // filled along with it.
    EXPECT_EQ(screen.SettingCountryList->count(), 1) << "only the interface file's item";
    EXPECT_TRUE(screen.URLs.isEmpty());
    EXPECT_TRUE(screen.ServersModel && screen.ServersModel->servers());
}

// The refusals run first and the success last, on the same screen. The last two refusals use the
// very credentials that sign in at the end, so there it is the service's answer that is refused,
// not the password.
TEST_F(MainControllerWorldTest, SignInAlertsRefusalsAndShowsHomeOnSuccess) {
    MainController screen;
    loadRefreshed(screen);
    const struct {
        const char* scenario;
        const char* email;
        const char* password;
        const char* alert;
    } refusals[] = {
        {"normal", "", "kavrin-test-password", "Email not provided"},
        {"normal", "kavrin-test", "", "Password not provided"},
        {"normal", "kavrin-test", "wrong", "Authentication Failed"},
        {"html-page", "kavrin-test", "kavrin-test-password", "Authentication Failed"},
        {"capitalised-success", "kavrin-test", "kavrin-test-password", "Authentication Failed"},
    };
    for (const auto& refusal : refusals) {
        world->webService().setScenario(QString::fromLatin1(refusal.scenario));
        // Three refusals in a row give the same text, so the text alone could not tell a new alert
        // from the last one. Only a growing count proves that this click raised its own.
        const std::size_t before = alerts.caught().size();
        screen.LoginEmainTxt->setText(QString::fromLatin1(refusal.email));
        screen.LoginPasswordSecTxt->setText(QString::fromLatin1(refusal.password));
        QTest::mouseClick(screen.BtnLogin, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return alerts.caught().size() > before; })) << refusal.alert;
        EXPECT_EQ(alerts.caught().back().text, QString::fromLatin1(refusal.alert));
        EXPECT_FALSE(screen.LoginView->isHidden());
        EXPECT_TRUE(screen.HomeView->isHidden());
    }
    world->webService().setScenario(QStringLiteral("normal"));
    // The refresh has already left a model here. Without the reset the wait after the click would
    // be satisfied at once, before the sign-in had been answered.
    screen.ServersModel.reset();
    // The e-mail is not set again: the field still holds "kavrin-test" from the last refusal.
    const std::size_t before = alerts.caught().size();
    // The password shown and corrected in the clear field: the correction signs in.
    screen.LoginPasswordSecTxt->setText(QStringLiteral("kavrin-test-passwor"));
    QTest::mouseClick(screen.BtnLoginShowPassword, Qt::LeftButton);
    QTest::mouseClick(screen.LoginPasswordTxt, Qt::LeftButton);
    // The click may put the caret anywhere in the text. End moves it behind the last character, so
    // the typed "d" completes "kavrin-test-password".
    QTest::keyClick(screen.LoginPasswordTxt, Qt::Key_End);
    QTest::keyClicks(screen.LoginPasswordTxt, QStringLiteral("d"));
    QTest::mouseClick(screen.BtnLogin, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return screen.ServersModel != nullptr; }));
    EXPECT_FALSE(screen.HomeView->isHidden());
    EXPECT_TRUE(screen.LoginView->isHidden());
    EXPECT_EQ(alerts.caught().size(), before);
    EXPECT_EQ(screen.LoginModel->result(), std::optional<std::string>("success"));
}

TEST_F(MainControllerWorldTest, SignUpShowsTheServiceAnswer) {
    MainController screen;
    loadRefreshed(screen);
    // Called directly with a null sender, so the handler must not rely on a button having sent it.
    screen.LoginDoSignup(nullptr);
    const struct {
        const char* name;
        const char* email;
        const char* alert;
    } table[] = {
        {"New User", "new@example.org", "Signup successfull. Please chack your email."},
        {"", "", "Please enter your name and a valid e-mail address."},
        {"Tester", "kavrin-test@example.org",
         "An account with this e-mail address already exists."},
    };
    for (const auto& row : table) {
        const std::size_t before = alerts.caught().size();
        screen.SignupUserNameTxt->setText(QString::fromUtf8(row.name));
        screen.SignupEmailTxt->setText(QString::fromUtf8(row.email));
        QTest::mouseClick(screen.BtnSignup, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return alerts.caught().size() > before; })) << row.alert;
        EXPECT_EQ(alerts.caught().back().text, QString::fromUtf8(row.alert));
        // The panel stays open after the accepted sign-up as well as after the refused ones, which
        // lets the next row type into the same fields.
        EXPECT_FALSE(screen.SignupView->isHidden());
    }
}

TEST_F(MainControllerWorldTest, ConnectsOverUdpDisablesNavigationAndDisconnects) {
    MainController screen;
    loadRefreshed(screen);
    const std::string sid = screen.AllServers.front().at("sid");
    screen.chooseServer(sid);
    ASSERT_TRUE(screen.SelectedServer) << sid << " visible home " << !screen.HomeView->isHidden();
    // The listed server has to be the test OpenVPN server, or the Connect below would be aimed at
    // another host.
    EXPECT_EQ(screen.SelectedServer->at("dns"), std::string(OpenVPNTestServer::kAddress));
    screen.BtnHomeProtocol->setCurrentText(QStringLiteral("UDP"));
    // The handler is called by hand after the text is set, and the label is asserted because the
    // rest of the test relies on UDP being chosen.
    screen.HomeDoChangeProtocol(screen.BtnHomeProtocol);
    ASSERT_EQ(screen.HomeProtocolLbl->text(), QStringLiteral("UDP"));

    QTest::mouseClick(screen.BtnConnect, Qt::LeftButton);
    // These checks come before the next wait on the event loop, so they see the screen while the
    // request is still pending. Navigation is still enabled here; it is disabled only once the
    // tunnel is up.
    EXPECT_TRUE(screen.BtnConnect->isHidden()) << "only the pressed button is out of reach";
    EXPECT_FALSE(screen.ConnectionAnimation->isHidden());
    EXPECT_TRUE(screen.BtnAboutUs->isEnabled());
    saveScreenshot(screen.view(), QStringLiteral("all-in-one-connecting"));
    ASSERT_TRUE(waitFor([&] { return !screen.BtnConnect->isHidden(); }));
    ASSERT_TRUE(screen.connected());
    EXPECT_TRUE(screen.ConnectionAnimation->isHidden());
    // The widgets are cast to QWidget* because a braced list needs one common element type.
    for (QWidget* button :
         {static_cast<QWidget*>(screen.BtnAboutUs), static_cast<QWidget*>(screen.BtnHomeServer),
          static_cast<QWidget*>(screen.BtnHomeProtocol)}) {
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    }
    EXPECT_TRUE(screen.BtnSettings->isEnabled());
    EXPECT_TRUE(screen.BtnExit->isEnabled());
    saveScreenshot(screen.view(), QStringLiteral("all-in-one-connected"));

    // From the settings panel the user gets back to the power button.
    QTest::mouseClick(screen.BtnSettings, Qt::LeftButton);
    ASSERT_FALSE(screen.SettingView->isHidden());
    QTest::mouseClick(screen.BtnHome, Qt::LeftButton);
    ASSERT_FALSE(screen.HomeView->isHidden()) << "Home must stay reachable while connected";
    ASSERT_TRUE(screen.BtnConnect->isVisible());

    // A screen made afresh learns the helper's state only from updateStatus.
    MainController again;
    again.view();
    // The tunnel is already up, yet a new screen starts as disconnected until it has asked the
    // helper.
    EXPECT_FALSE(again.connected());
    again.updateStatus();
    ASSERT_TRUE(waitFor([&] { return again.connected(); }));
    EXPECT_TRUE(again.BtnAboutUs->isEnabled()) << "the enabling waits for EnableButtons";

    // The same button now disconnects, because this screen counts as connected.
    QTest::mouseClick(screen.BtnConnect, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !screen.BtnConnect->isHidden(); }));
    EXPECT_FALSE(screen.connected());
    EXPECT_TRUE(screen.BtnAboutUs->isEnabled());
    EXPECT_TRUE(alertTexts().empty());
}

TEST_F(MainControllerWorldTest, ExitEndsWithStatus1AndLeavesTheTunnelUp) {
    const std::string tunnel = OpenVPNTestServer::tunnelAddress(kavrin::UDP);
    MainController screen;
    loadRefreshed(screen);
    screen.chooseServer(screen.AllServers.front().at("sid"));
    ASSERT_TRUE(screen.SelectedServer);
    screen.BtnHomeProtocol->setCurrentText(QStringLiteral("UDP"));
    screen.HomeDoChangeProtocol(screen.BtnHomeProtocol);
    QTest::mouseClick(screen.BtnConnect, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !screen.BtnConnect->isHidden(); }));
    ASSERT_TRUE(screen.connected());
    // Proves that pings pass before the exit. Otherwise a failed ping afterwards could not be
    // blamed on the exit.
    ASSERT_TRUE(world->vpnServer().clientPings(tunnel)) << "no tunnel to exit from";

    // The statement runs in a child process, so the parent's screen never sees the click and stays
    // connected. If the alarm fires after 30 seconds, the child dies from a signal, which is not
    // an exit with code 1, and the expectation fails.
    EXPECT_EXIT(
        {
            // Only this thread lives on in the child: a wait for a reply
            // would never end, so the child is bounded.
            alarm(kReplyMilliseconds / 1000);
            ConnectWindowWorld::abandon();
            QTest::mouseClick(screen.BtnExit, Qt::LeftButton);
        },
        testing::ExitedWithCode(1), "");

    // The helper is asked directly, since the parent's screen would report connected whatever the
    // child had done to the tunnel.
    const std::optional<kavrin::XPCResponse> status = world->askStatus();
    ASSERT_TRUE(status.has_value()) << "the helper did not answer";
    EXPECT_EQ(status->status().status(), kavrin::CONNECTED);
    EXPECT_TRUE(world->vpnServer().clientPings(tunnel)) << "the exit took the tunnel down";

    // The exit left the tunnel up, so the parent's screen takes it down before the test ends.
    QTest::mouseClick(screen.BtnConnect, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !screen.BtnConnect->isHidden(); }));
    EXPECT_FALSE(screen.connected());
}

// The gated test build of the helper answers as told: a Connect answered Fail
// leaves the screen disconnected, a Disconnect answered Fail keeps it connected.
TEST_F(MainControllerWorldTest, FailRepliesLeaveTheConnectionStateAsItWas) {
    GatedHelperProcess gated;
    ASSERT_TRUE(gated.hasGate());
    ASSERT_TRUE(gated.start());
    // Set up before the screen, so that its requests go to the gated helper's socket. Locals are
    // destroyed in reverse order: the screen goes first, then the connection, then the helper.
    SharedInstance<XPCConnection> connection(gated.socketPath());
    MainController screen;
    loadRefreshed(screen);
    screen.chooseServer(screen.AllServers.front().at("sid"));
    screen.HomeProtocolLbl->setText(QStringLiteral("UDP"));
    // Presses the power button, has the gate give the outcome, and tells whether the button came
    // back in time. An outcome of 0 means that no gate is waited for or opened.
    const auto press = [&](char outcome) {
        // Only lines logged after this mark count. Without it the second press would be satisfied
        // by the waiting line of the first and open the gate too early.
        const std::size_t mark = gated.lineCount();
        QTest::mouseClick(screen.BtnConnect, Qt::LeftButton);
        if (outcome != 0) {
            // The request goes out from the event loop: wait while it runs.
            EXPECT_TRUE(waitFor([&] { return gated.countLines("Gate road waiting", mark) > 0; }));
            EXPECT_TRUE(gated.openGate(outcome));
        }
        return waitFor([&] { return !screen.BtnConnect->isHidden(); });
    };

    // The failed Connect leaves the screen disconnected, so the next press is a Connect again;
    // with 'f' it succeeds, and the third press is the Disconnect.
    ASSERT_TRUE(press('a'));
    EXPECT_FALSE(screen.connected());
    EXPECT_TRUE(screen.BtnAboutUs->isEnabled());

    ASSERT_TRUE(press('f'));
    ASSERT_TRUE(screen.connected());
    ASSERT_TRUE(press(0)); // the Disconnect, whose teardown fails
    EXPECT_TRUE(screen.connected());
    EXPECT_FALSE(screen.BtnAboutUs->isEnabled());
}

TEST_F(MainControllerWorldTest, AHelperThatNeverAnswersLeavesTheButtonUsable) {
    MainController screen;
    loadRefreshed(screen);
    screen.chooseServer(screen.AllServers.front().at("sid"));
    screen.HomeProtocolLbl->setText(QStringLiteral("UDP"));
    // Killed only after the list is loaded and a server chosen, so the Connect itself is the step
    // that meets a missing helper.
    world->helper().kill();
    QTest::mouseClick(screen.BtnConnect, Qt::LeftButton);
    // No reply can come, so the button's return shows that the screen ends the attempt by itself
    // within the 30 seconds.
    ASSERT_TRUE(waitFor([&] { return !screen.BtnConnect->isHidden(); }));
    EXPECT_TRUE(screen.ConnectionAnimation->isHidden());
    EXPECT_FALSE(screen.connected());
    EXPECT_TRUE(screen.BtnAboutUs->isEnabled());
}

} // namespace
