// The classic home screen without a helper: which server start-up picks and
// what it saves, the server change, the pickers, and the connect button's
// refusals, against a real store file and real saved values in a home of
// their own.
#include "App/Screens/Home/Home.h"
#include "App/Source/HelperChain.h"
#include "tests/support/log/CapturedLog.h"
#include "tests/support/screens/ScreenStoreTest.h"
#include "tests/support/widgets/Screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <cstdlib>

namespace {

// Fixture for a screen whose state lies partly outside it: the server index and sign-in sit in the
// shared Global, the defaults in QSettings. Three servers are stored under the ids 1, 7 and 9, so
// an id cannot be mistaken for a position in the list.
class HomeTest : public ScreenStoreTest {
protected:
    // Global outlives a single test, so the choice and sign-in of an earlier test must be undone
    // here. Index 0 stands for no server chosen in this run, the state in which the screen falls
    // back on the saved default.
    void SetUp() override {
        Global::sharedInstance().setServerIndex(0);
        Global::sharedInstance().setUserName(std::nullopt);
        Global::sharedInstance().setPassword(std::nullopt);
        startWith({{"1", "Sweden", "se"}, {"7", "Japan", "jp"}, {"9", "Chile", "cl"}});
    }
};

// The saved default is read from its leading digits (beyond 32 bits the
// largest value, which names no server); a text that does not begin with a
// digit reads 0, which makes the first server the default.
TEST_F(HomeTest, StartUpPicksTheServerFromTheSavedDefault) {
    // Each row gives the saved text, the server index that results, the number logged as read, the
    // text saved afterwards and the country shown. A saved 7 is read as 7 and kept; "x7" is read
    // and logged as 0, after which server 1 is chosen and saved.
    const struct {
        std::optional<const char*> savedDefault;
        int serverIndex;
        int logged;
        std::optional<const char*> savedAfter;
        std::optional<const char*> shown;
    } table[] = {
        {std::nullopt, 1, 0, "1", "Sweden"},
        {"7", 7, 7, "7", "Japan"},
        {"0", 1, 0, "1", "Sweden"},
        {"x7", 1, 0, "1", "Sweden"},
        {"", 1, 0, "1", "Sweden"},
        {"9abc", 9, 9, "9abc", "Chile"},
        {" 7", 1, 0, "1", "Sweden"},
        {"+7", 1, 0, "1", "Sweden"},
        {"-3", 1, 0, "1", "Sweden"},
        {"99999999999", INT32_MAX, INT32_MAX, "99999999999", std::nullopt},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.savedDefault.value_or("(nothing)"));
        // The index must go back to 0 for every row, otherwise the server picked by the row before
        // would count as chosen in this run and the saved default would be ignored.
        SetUp();
        if (row.savedDefault) {
            QSettings().setValue(QStringLiteral("DefaultServer"),
                                 QString::fromLatin1(*row.savedDefault));
        }
        // The log has to be capturing before the screen exists, because the lines checked below
        // are written during start-up.
        CapturedLog log;
        Home screen;
        screen.view();
        EXPECT_EQ(Global::sharedInstance().ServerIndex(), row.serverIndex);
        // A text that gives a number above 0 is left exactly as it was, so "9abc" stays "9abc" and
        // is not tidied to "9". One that reads 0 is replaced by "1".
        EXPECT_EQ(saved("DefaultServer"), QString::fromLatin1(*row.savedAfter));
        EXPECT_EQ(screen.ServerName->text(),
                  QString::fromLatin1(row.shown.value_or("No server chosen")));
        EXPECT_EQ(screen.ServerFlag->image().isNull(), !row.shown);
        EXPECT_TRUE(log.has("Selected Server index is 0"));
        // The logged default is the number as read, before the first server takes the place of a
        // 0.
        EXPECT_TRUE(log.has("Default Server index is " + std::to_string(row.logged)));
    }
}

// The counterpart of the start-up table: with a non-zero index already in Global, the saved
// default is neither consulted nor written.
TEST_F(HomeTest, AServerChosenInThisRunIsKeptAndNothingIsSaved) {
    Global::sharedInstance().setServerIndex(9);
    Home screen;
    screen.view();
    EXPECT_EQ(screen.ServerName->text(), QStringLiteral("Chile"));
    EXPECT_EQ(saved("DefaultServer"), std::nullopt);
}

TEST_F(HomeTest, ChangeServerShowsTheNewServerAndSavesNothing) {
    Home screen;
    screen.view();
    const QImage swedishFlag = screen.ServerFlag->image();
    Global::sharedInstance().setServerIndex(7);
    // The index is already 7 here, yet the label must stay. This shows that the screen reacts to
    // the notification's name and does not pick up the new index on just any post.
    NotificationCenter::defaultCenter().post(QStringLiteral("OtherNotification"));
    EXPECT_EQ(screen.ServerName->text(), QStringLiteral("Sweden"));
    // The label is checked with no event loop turn in between, so the screen has to update itself
    // while the notification is being posted.
    NotificationCenter::defaultCenter().post(QStringLiteral("ChangeServer"));
    EXPECT_EQ(screen.ServerName->text(), QStringLiteral("Japan"));
    EXPECT_NE(screen.ServerFlag->image(), swedishFlag);
    // The "1" was saved by start-up, which found no default. The change to server 7 must not
    // overwrite it.
    EXPECT_EQ(saved("DefaultServer"), QStringLiteral("1"));
}

TEST_F(HomeTest, SavedPickerIndexesSelectItemsAndChoosingOneChangesOnlyItsLabel) {
    {
        // The first screen runs with nothing saved and is gone before the values are written, so
        // that the second one reads them at its own start-up.
        Home screen;
        screen.view();
        EXPECT_EQ(screen.HomeProtocolLbl->text(), QStringLiteral("PPTP"));
        EXPECT_EQ(screen.HomePurposeLbl->text(), screen.BtnHomePurpose->itemText(0));
    }
    // Picker positions are saved as text. Position 3 is UDP and position 2 is TCP, the same
    // numbers the connect request logs for them.
    QSettings().setValue(QStringLiteral("DefaultProtocol"), QStringLiteral("3"));
    QSettings().setValue(QStringLiteral("DefaultPurpose"), QStringLiteral("2"));
    Home screen;
    screen.view();
    EXPECT_EQ(screen.BtnHomeProtocol->currentIndex(), 3);
    EXPECT_EQ(screen.HomeProtocolLbl->text(), QStringLiteral("UDP"));
    EXPECT_EQ(screen.HomePurposeLbl->text(), screen.BtnHomePurpose->itemText(2));
    screen.BtnHomeProtocol->setCurrentIndex(2);
    // The handler is called directly with its picker. Only the protocol label may follow; the
    // purpose label and the saved "3" must stay, since a choice here lasts for this screen alone.
    screen.HomeDoChangeProtocol(screen.BtnHomeProtocol);
    EXPECT_EQ(screen.HomeProtocolLbl->text(), QStringLiteral("TCP"));
    EXPECT_EQ(screen.HomePurposeLbl->text(), screen.BtnHomePurpose->itemText(2));
    EXPECT_EQ(saved("DefaultProtocol"), QStringLiteral("3"));
}

// No helper listens: a request that goes out gets no reply, one that cannot be
// encoded never goes out; either way the screen ends disconnected and usable.
TEST_F(HomeTest, ProtocolLabelNamesTheConnectProtocolAndNoReplyLeavesTheScreenUsable) {
    // Both values are needed to get as far as a request; without them the press is refused before
    // any protocol is logged, as NoSignInSendsNothing shows.
    Global::sharedInstance().setUserName("user@example.org");
    Global::sharedInstance().setPassword("secret");
    Home screen;
    QWidget* view = screen.view();
    view->show();
    const struct {
        const char* label;
        // The protocol number that goes with the label, or nothing where the label names no
        // protocol. Matching is exact, so "tcp" is refused although "TCP" is 2.
        std::optional<int> logged;
    } table[] = {
        {"PPTP", 0},          {"L2TP", 1}, {"TCP", 2}, {"UDP", 3}, {"OpenVPN TCP", std::nullopt},
        {"tcp", std::nullopt}};
    // One screen serves all the rows, so every row after the first also proves that the previous
    // attempt left it able to connect again.
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        CapturedLog log;
        screen.HomeProtocolLbl->setText(QString::fromLatin1(row.label));
        screen.MakeConnection(screen.BtnConnect);
        // This must be read straight after the press, before any event runs: the animation shows
        // only while a request is out, and the missing reply soon ends it.
        EXPECT_EQ(row.logged.has_value(), screen.ConnectionAnimation->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen.BtnConnect->isVisible(); }));
        EXPECT_TRUE(log.has("START CONNECTING"));
        // For a label without a number the line searched for ends in -1 and must be absent.
        EXPECT_EQ(log.has("current protocol is " + std::to_string(row.logged.value_or(-1))),
                  row.logged.has_value());
        // That line belongs to a reply that says the connection failed. No reply at all must not
        // be logged as one.
        EXPECT_FALSE(log.has("NOT CONNECTED"));
        EXPECT_FALSE(screen.isConnected());
        EXPECT_TRUE(screen.BtnConnect->isVisible());
        EXPECT_FALSE(screen.ConnectionAnimation->isVisible());
        EXPECT_EQ(screen.HomeConTitleLbl->text(), QStringLiteral("Click 1 to Connect"));
        for (QWidget* control : {static_cast<QWidget*>(screen.BtnConnect),
                                 static_cast<QWidget*>(screen.BtnHomeProtocol),
                                 static_cast<QWidget*>(screen.BtnHomeExit)}) {
            EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
        }
    }
    saveScreenshot(view, QStringLiteral("home-disconnected"));
}

// The launch chain again, on a machine without the helper whose installation
// the administrator refuses: logged only, and the address label keeps its text.
TEST_F(HomeTest, RefusedHelperInstallationIsLoggedAndLeavesTheAddressLabel) {
    const Bundle bundle(*home / "bin/Kavrin", kBundleFolders);
    HelperInstallation installation{HelperJobPaths(*home / "system", kHelperJobFolders),
                                    *home / "installer", *home / "KavrinHelper"};
    std::vector<std::string> elevated;
    // Stands in for the administrator's prompt. It records the word after the program name, here
    // "bless", and returns status 126, which comes back in the logged error line.
    installation.administratorRights = [&elevated](const std::vector<std::string>& command,
                                                   const std::vector<std::string>&) {
        elevated.push_back(command.at(1));
        AuthorizedRun refused;
        refused.authorizationStatus = 126;
        return refused;
    };
    HelperChain chain(bundle, installation);
    // The shared chain is a plain pointer to a local object. It is set before the screen is built
    // and cleared after the screen's scope ends, so neither the screen nor a later test meets a
    // dead chain.
    HelperChain::setSharedChain(&chain);
    CapturedLog log;
    {
        Home screen;
        screen.view();
        EXPECT_EQ(elevated, std::vector<std::string>{"bless"});
        const std::vector<std::string> expected = {
            "Service not found, installing it",
            "Failed to create AuthorizationRef. Error code: 126", "Installation failed"};
        EXPECT_EQ(log.linesAmong(expected), expected);
        // One turn of the event loop lets queued work run, so that a late change of the label
        // would be caught.
        QTest::qWait(0);
        EXPECT_EQ(screen.HomeConIPLbl->text(), QStringLiteral("Looking up your address…"));
    }
    HelperChain::setSharedChain(nullptr);
}

// The exit question of this screen; "Cancel" leaves everything as it was.
TEST_F(HomeTest, ExitSheetAsksItsOwnQuestionAndCancelChangesNothing) {
    Home screen;
    QWidget* view = screen.view();
    view->show();
    CapturedLog log;
    bool ended = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &screen, [&ended] { ended = true; });
    screen.DoExit(screen.BtnHomeExit);
    QMessageBox* box = nullptr;
    // The sheet may appear only after DoExit returns, so events are served until it is visible.
    // The assertion also guards the uses of box below.
    ASSERT_TRUE(QTest::qWaitFor([&box] {
        box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box != nullptr && box->isVisible();
    }));
    EXPECT_EQ(box->text(), QStringLiteral("Do you really want to exit."));
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    ASSERT_EQ(box->buttons().size(), 2);
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Exit"));
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QStringLiteral("Cancel")) {
            button->click();
        }
    }
    // Cancel is logged as 1001, whereas Exit gives 1000 in the next test.
    EXPECT_TRUE(QTest::qWaitFor([&log] { return log.has("Sheet 1001"); }));
    EXPECT_FALSE(ended);
    // The lambda refers to ended, which is destroyed before screen, the connection's context.
    // Cutting the connection here keeps it from ever writing to a dead variable.
    QObject::disconnect(qApp, &QCoreApplication::aboutToQuit, &screen, nullptr);
}

// "Exit" ends the application at once with status 0, sending nothing.
TEST_F(HomeTest, ExitSheetAnsweredExitEndsWithStatus0) {
    Home screen;
    screen.view()->show();
    CapturedLog log;
    // exec() below blocks, so the click is queued to run inside the event loop, where a request to
    // quit takes effect.
    QTimer::singleShot(0, &screen, [&screen] {
        screen.BtnHomeExit->click();
        QMessageBox* box = nullptr;
        // A failed assertion leaves only this lambda; the time limit below then ends the loop with
        // 99, which is not the expected 0.
        ASSERT_TRUE(QTest::qWaitFor([&box] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box != nullptr && box->isVisible();
        }));
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QStringLiteral("Exit")) {
                button->click();
            }
        }
    });
    // A bound so that a fault fails the test instead of hanging it.
    QTimer::singleShot(60000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(log.has("Sheet 1000"));
    EXPECT_FALSE(log.mentions("DISCONNECT"));
}

// Presses on the screen itself while disconnected are only logged.
TEST_F(HomeTest, MousePressWhileDisconnectedOnlyLogs) {
    Home screen;
    QWidget* view = screen.view();
    view->show();
    CapturedLog log;
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10, 470));
    EXPECT_TRUE(log.has("Mouse Down"));
    EXPECT_TRUE(log.has("Mouse Up"));
    // An alert would come up through the event loop, so it gets a moment to appear. The same press
    // while connected does raise one, as the test against the real helper shows.
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(HomeTest, NoSignInSendsNothing) {
    Home screen;
    screen.view()->show();
    // A valid protocol leaves the missing sign-in as the only reason for the refusal.
    screen.HomeProtocolLbl->setText(QStringLiteral("UDP"));
    CapturedLog log;
    screen.MakeConnection(screen.BtnConnect);
    EXPECT_TRUE(log.has("START CONNECTING"));
    EXPECT_FALSE(log.has("current protocol is 3"));
    // Nothing is waited for: a refused press must leave the buttons enabled by the time
    // MakeConnection returns.
    EXPECT_TRUE(screen.BtnConnect->isEnabled());
    EXPECT_TRUE(screen.BtnHomeProfile->isEnabled());
}

} // namespace
