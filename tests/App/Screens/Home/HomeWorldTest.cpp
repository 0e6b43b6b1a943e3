// The classic home screen against the real helper, real openvpn and the test
// OpenVPN server: the signed-in account's e-mail and password are the VPN
// credentials.
#include "App/Screens/Home/Home.h"
#include "App/Source/XPCConnection/XPCConnection.h"
#include "Platform/Lifetime/SharedInstance.h"
#include "tests/support/helper/GatedHelperProcess.h"
#include "tests/support/log/CapturedLog.h"
#include "tests/support/openvpn/OpenVPNTestServer.h"
#include "tests/support/screens/HomeRows.h"
#include "tests/support/widgets/AlertCatcher.h"
#include "tests/support/widgets/Screenshot.h"
#include "tests/support/world/WorldTest.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

// An upper limit for one answer, not a delay: a wait ends as soon as its condition holds.
constexpr int kReplyMilliseconds = 30000;

bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kReplyMilliseconds);
}

// Puts one server, the local test server, into the store and signs in with the account it accepts.
// Tests that need a refusal change only the password.
class HomeWorldTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be looked for here before the store is built.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        const std::filesystem::path documents = home / "Documents";
        std::filesystem::create_directories(documents);
        DataBase store((documents / "Servers.db").string());
        store.createTableNamed();
        // The first value is the server's id and must match the index set in Global below, which
        // is how the screen finds it.
        store.insertServer("1", "Testland", OpenVPNTestServer::kAddress,
                           std::to_string(OpenVPNTestServer::kPort), "", "1", "1", "1", "1", "0",
                           "0", "0", "0", "0", "0", "0", "1", "0", "se", "1");
        Global::sharedInstance().setServerIndex(1);
        Global::sharedInstance().setUserName("kavrin-test");
        Global::sharedInstance().setPassword("kavrin-test-password");
    }

    // The button is hidden during the click itself and comes back when the attempt is over,
    // whatever its outcome. A true result therefore means only that the screen is no longer busy;
    // callers check isConnected() or the log for the rest.
    bool pressAndWait(Home& screen) {
        QTest::mouseClick(screen.BtnConnect, Qt::LeftButton);
        return waitFor([&] { return !screen.BtnConnect->isHidden(); });
    }
};

TEST_F(HomeWorldTest, ConnectsOverUdpAndTcpAndDisconnects) {
    const struct {
        const char* protocol;
        int logged;
    } table[] = {{"UDP", 3}, {"TCP", 2}};
    // Each protocol gets a new screen and has to disconnect fully, so the second row starts
    // without a tunnel left by the first.
    for (const auto& row : table) {
        SCOPED_TRACE(row.protocol);
        Home screen;
        screen.view()->show();
        screen.BtnHomeProtocol->setCurrentText(QString::fromLatin1(row.protocol));
        screen.HomeDoChangeProtocol(screen.BtnHomeProtocol);
        CapturedLog log;
        // A bare click instead of pressAndWait(), because the busy state has to be examined before
        // the event loop delivers the reply.
        QTest::mouseClick(screen.BtnConnect, Qt::LeftButton);
        EXPECT_TRUE(screen.BtnConnect->isHidden());
        EXPECT_FALSE(screen.ConnectionAnimation->isHidden());
        EXPECT_FALSE(screen.BtnHomeExit->isEnabled());
        saveScreenshot(screen.view(), QStringLiteral("home-busy"));
        ASSERT_TRUE(waitFor([&] { return !screen.BtnConnect->isHidden(); }));
        EXPECT_TRUE(log.has("current protocol is " + std::to_string(row.logged)));
        EXPECT_TRUE(log.has("CONNECTED"));
        ASSERT_TRUE(screen.isConnected());
        HomeRows::expectConnected(screen, QStringLiteral("Testland"));
        saveScreenshot(screen.view(), QStringLiteral("home-connected"));

        // A press on the screen itself while the tunnel is up.
        AlertCatcher alerts;
        QTest::mouseClick(screen.view(), Qt::LeftButton, {}, QPoint(10, 470));
        ASSERT_TRUE(waitFor([&] { return !alerts.caught().empty(); }));
        EXPECT_EQ(alerts.caught().front().text,
                  QStringLiteral("Please, disconnect the vpn first."));
        EXPECT_EQ(alerts.caught().front().modality, Qt::WindowModal);
        EXPECT_TRUE(screen.isConnected());

        // Clearing the log ensures that the lines checked next come from the disconnect and not
        // from the connect before it.
        log.clear();
        ASSERT_TRUE(pressAndWait(screen));
        EXPECT_TRUE(log.has("START DISCONNECTING"));
        EXPECT_TRUE(log.has("DISCONNECTED"));
        EXPECT_FALSE(screen.isConnected());
        EXPECT_EQ(screen.HomeConTitleLbl->text(), QStringLiteral("Click 1 to Connect"));
        EXPECT_EQ(HomeRows::textColour(screen.HomeConIPLbl), QColor(255, 0, 0));
        EXPECT_TRUE(screen.BtnHomeExit->isEnabled());
        EXPECT_TRUE(screen.BtnHomeProtocol->isEnabled());
    }
}

// Here the helper does answer, and its answer is a failure. That is what the "NOT CONNECTED" line
// marks, in contrast to the killed helper in the next test.
TEST_F(HomeWorldTest, AWrongPasswordGivesTheNotConnectedRow) {
    Global::sharedInstance().setPassword("wrong");
    Home screen;
    screen.view()->show();
    screen.HomeProtocolLbl->setText(QStringLiteral("UDP"));
    CapturedLog log;
    ASSERT_TRUE(pressAndWait(screen));
    EXPECT_TRUE(log.has("NOT CONNECTED"));
    EXPECT_FALSE(screen.isConnected());
    EXPECT_EQ(screen.HomeConTitleLbl->text(), QStringLiteral("Click 1 to Connect"));
    EXPECT_TRUE(screen.BtnHomeExit->isEnabled());
}

TEST_F(HomeWorldTest, AHelperKilledMidConnectLeavesTheScreenUsable) {
    Home screen;
    screen.view()->show();
    screen.HomeProtocolLbl->setText(QStringLiteral("UDP"));
    // The helper is gone before the press, so no reply can arrive. The screen has to leave its
    // busy state by itself, without logging a failure answer.
    world->helper().kill();
    CapturedLog log;
    ASSERT_TRUE(pressAndWait(screen));
    EXPECT_FALSE(log.has("NOT CONNECTED"));
    EXPECT_FALSE(screen.isConnected());
    EXPECT_TRUE(screen.ConnectionAnimation->isHidden());
    EXPECT_TRUE(screen.BtnHomeExit->isEnabled());
}

// A test build of the helper whose tunnel comes up through a gate and whose
// teardown fails: the real service, processor and manager answer Disconnect
// with Fail (the production roads' teardowns cannot fail on this machine).
TEST_F(HomeWorldTest, ADisconnectAnsweredFailKeepsTheScreenConnected) {
    GatedHelperProcess gated;
    ASSERT_TRUE(gated.hasGate());
    ASSERT_TRUE(gated.start());
    // Made before the screen, so that the screen's requests go to the gated helper's socket for
    // the length of this test.
    SharedInstance<XPCConnection> connection(gated.socketPath());

    Home screen;
    screen.view()->show();
    screen.HomeProtocolLbl->setText(QStringLiteral("UDP"));
    // Lines are counted from here on, so that output from the helper's start cannot satisfy the
    // waits below.
    const std::size_t mark = gated.lineCount();
    QTest::mouseClick(screen.BtnConnect, Qt::LeftButton);
    // The gate is opened only once the tunnel is known to be waiting at it, which fixes the order
    // of the two processes.
    ASSERT_TRUE(waitFor([&] { return gated.countLines("Gate road waiting", mark) > 0; }));
    ASSERT_TRUE(gated.openGate('f'));
    ASSERT_TRUE(waitFor([&] { return !screen.BtnConnect->isHidden(); }));
    ASSERT_TRUE(screen.isConnected());

    CapturedLog log;
    ASSERT_TRUE(pressAndWait(screen));
    EXPECT_TRUE(log.has("START DISCONNECTING"));
    EXPECT_TRUE(log.has("NOT DISCONNECTED"));
    // The helper did try to take the tunnel down, so the Fail comes from the teardown and not from
    // a request that never reached it.
    EXPECT_TRUE(gated.waitForLine("Gate road torn down", mark));
    HomeRows::expectConnected(screen, QStringLiteral("Testland"));

    // Still connected, so the next press asks for Disconnect again; the
    // helper holds no tunnel any more and answers Ok.
    log.clear();
    ASSERT_TRUE(pressAndWait(screen));
    EXPECT_TRUE(log.has("START DISCONNECTING"));
    EXPECT_TRUE(log.has("DISCONNECTED"));
    EXPECT_FALSE(log.has("NOT DISCONNECTED"));
    EXPECT_FALSE(screen.isConnected());
    // The connected picture must give way only now, after an Ok; the failed attempt above left the
    // connected row in place.
    EXPECT_TRUE(HomeRows::showsImage(screen.BtnConnect, "before-connect"));
}

} // namespace
