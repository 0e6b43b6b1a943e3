// The exit screen against the real helper: a live tunnel to the test OpenVPN
// server is taken down before the application ends, and a helper that dies
// while the Disconnect is out does not keep the application from ending.
#include "App/Screens/Account/Exit.h"
#include "App/Screens/MainController.h"
#include "App/Source/XPCConnection/XPCConnection.h"
#include "tests/support/log/CapturedLog.h"
#include "tests/support/widgets/AlertCatcher.h"
#include "tests/support/world/WorldTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

constexpr int kReplyMilliseconds = 30000;
// A bound so that a fault fails the test instead of hanging it.
constexpr int kExitBoundMilliseconds = 60000;
constexpr int kNoEnd = 99;

class ExitWorldTest : public WorldTest {
protected:
    // Presses Exit on the exit screen (after `alsoQueued`) and answers the
    // status the application's loop ended with.
    static int exitStatus(const std::function<void()>& alsoQueued = {}) {
        Exit exit;
        exit.view()->show();
        QTimer::singleShot(0, &exit, [&exit] { exit.BtnExit->click(); });
        if (alsoQueued) {
            QTimer::singleShot(0, &exit, alsoQueued);
        }
        QTimer::singleShot(kExitBoundMilliseconds, [] { QCoreApplication::exit(kNoEnd); });
        return QApplication::exec();
    }

    AlertCatcher alerts;
    CapturedLog log;
};

TEST_F(ExitWorldTest, ALiveTunnelIsTakenDownThenTheApplicationEndsWithStatus0) {
    const std::string tunnel = OpenVPNTestServer::tunnelAddress(kavrin::UDP);
    {
        MainController screen;
        screen.view()->show();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !screen.AllServers.empty(); }, kReplyMilliseconds));
        screen.chooseServer(screen.AllServers.front().at("sid"));
        ASSERT_TRUE(screen.SelectedServer);
        ASSERT_EQ(screen.SelectedServer->at("dns"), std::string(OpenVPNTestServer::kAddress));
        screen.BtnHomeProtocol->setCurrentText(QStringLiteral("UDP"));
        screen.HomeDoChangeProtocol(screen.BtnHomeProtocol);
        screen.BtnConnect->click();
        ASSERT_TRUE(screen.BtnConnect->isHidden()) << "no Connect went out";
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !screen.BtnConnect->isHidden(); }, kReplyMilliseconds));
        ASSERT_TRUE(screen.connected());
    }
    ASSERT_TRUE(world->vpnServer().clientPings(tunnel)) << "no tunnel to exit from";

    EXPECT_EQ(exitStatus(), 0);
    EXPECT_TRUE(log.has("END DISCONNECTING"));
    EXPECT_TRUE(log.has("DISCONNECTED"));
    EXPECT_FALSE(world->vpnServer().clientPings(tunnel)) << "the tunnel outlived the exit";
}

TEST_F(ExitWorldTest, AHelperKilledWhileTheDisconnectIsOutStillEndsWithStatus0) {
    // Connected, the screen sends the Disconnect; stopped, the helper cannot
    // answer it before it is killed.
    ASSERT_TRUE(XPCConnection::sharedConnection().isConnected());
    ASSERT_EQ(::kill(world->helper().pid(), SIGSTOP), 0);
    EXPECT_EQ(exitStatus([this] { world->helper().kill(); }), 0);
    EXPECT_FALSE(log.has("END DISCONNECTING"));
    EXPECT_FALSE(world->helper().isRunning());
}

} // namespace
