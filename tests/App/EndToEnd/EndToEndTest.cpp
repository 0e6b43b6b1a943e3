// The application end to end, as root, with nothing installed beforehand: the
// helper chain installs the real helper into a temporary root (its socket in
// a temporary folder), and the window connects to the test OpenVPN server.
#include "tests/App/EndToEnd/EndToEndTest.h"
#include "tests/App/EndToEnd/LaunchedApplication.h"

#include "App/Source/AppDelegate.h"
#include "App/Source/Credentials/StoredCredentials.h"
#include "App/Source/MainMenu.h"
#include "App/Source/ViewControllers/ConnectViewController.h"
#include "App/Source/ViewControllers/MenuViewController.h"
#include "Platform/Log/Log.h"
#include "Platform/ServiceManagement/HelperJob.h"
#include "tests/support/openvpn/OpenVPNTestServer.h"
#include "tests/support/webservice/DefaultPortWebService.h"
#include "tests/support/widgets/AlertCatcher.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QTest>

#include <memory>

// The second start must find the helper that the first one left behind. Both starts share the root
// made by the fixture, which has no installed helper until the first start puts one there.
TEST_F(EndToEndTest, TheBuiltApplicationInstallsItsHelperOnceAndAsksTheStatus) {
    {
        // The inner block ends this process before the job is looked up, so a job found afterwards
        // has outlived the application that installed it.
        LaunchedApplication first(KAVRIN_APP_EXECUTABLE);
        ASSERT_TRUE(first.waitForLine(QStringLiteral("DISCONNECTED")))
            << first.lines().join('\n').toStdString();
        EXPECT_TRUE(first.lines().contains(QStringLiteral("Service not found, installing it")));
        EXPECT_FALSE(first.lines().contains(QStringLiteral("Current helper version: 1.0")));
    }
    const auto job = copyJobDictionary(kXPCServiceIdentifier, jobPaths());
    ASSERT_TRUE(job) << "the helper job is gone with the application";

    LaunchedApplication second(KAVRIN_APP_EXECUTABLE);
    // The checks below read only the lines collected by this wait, so the helper's version has to
    // be logged before DISCONNECTED or arrive together with it.
    ASSERT_TRUE(second.waitForLine(QStringLiteral("DISCONNECTED")))
        << second.lines().join('\n').toStdString();
    EXPECT_FALSE(second.lines().contains(QStringLiteral("Service not found, installing it")));
    EXPECT_TRUE(second.lines().contains(QStringLiteral("Current helper version: 1.0")));
}

TEST_F(EndToEndTest, InstallsTheHelperThenConnectsAndDisconnectsOverUdp) {
    // The application runs in the test server's client namespace, as
    // scripts/run runs it: the helper that its installer starts, and that
    // helper's openvpn, reach the server; the web service it talks to is the
    // one started here, on that namespace's own 127.0.0.1.
    OpenVPNTestServer vpnServer;
    // Declared between the two servers because the namespace belongs to the first and the second
    // has to start inside it. Destruction runs in reverse, so the thread is back in its own
    // namespace before the test server goes.
    InNetworkNamespace inClientNamespace(vpnServer.clientNamespace());
    ASSERT_TRUE(inClientNamespace.entered());
    DefaultPortWebService webService;
    // Settings and password are emptied before the window is built, because the key clicks further
    // down type into whatever the two fields already hold.
    QSettings().clear();
    StoredCredentials::savePassword(QString());

    const HelperInstallation installation{jobPaths(), KAVRIN_INSTALLER, KAVRIN_BUNDLED_HELPER};
    const Bundle bundle = trustedBundle();
    AppDelegate delegate(bundle, installation);
    MainMenu mainMenu(delegate);
    ConnectViewController& view = *mainMenu.windowController().viewController();
    AlertCatcher alerts;
    mainMenu.window().show();
    delegate.applicationDidFinishLaunching();

    // An enabled menu button is the sign that the launch has finished. The job is looked up right
    // after it without a wait, so it must be registered by then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.menuButton->isEnabled(); }, kStepMilliseconds));
    ASSERT_TRUE(copyJobDictionary(kXPCServiceIdentifier, jobPaths()));
    EXPECT_EQ(view.statusLabel->text(), QStringLiteral("Disconnected"));

    QTest::mouseClick(view.menuButton, Qt::LeftButton);
    MenuViewController& menu = *view.menuController;
    const int udp = menu.protocolPopup->findText(QStringLiteral("OpenVPN UDP"));
    ASSERT_GE(udp, 0);
    menu.protocolPopup->setCurrentIndex(udp);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // emits it to have the choice acted on.
    emit menu.protocolPopup->activated(udp);
    // All three conditions are needed before a row is selected: a list has arrived, it is the UDP
    // one and not that of the protocol chosen before, and the table already shows each of its
    // entries.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !menu.servers().isEmpty() &&
                   menu.servers().first().protocol() == VPNProtocol::UDP &&
                   menu.serversTable->model()->rowCount() == menu.servers().size();
        },
        kStepMilliseconds));
    menu.serversTable->selectRow(0);
    ASSERT_TRUE(view.currentServer());
    EXPECT_EQ(view.currentServer()->dns(), QString::fromLatin1(OpenVPNTestServer::kAddress));

    QTest::keyClicks(view.loginField, QString::fromLatin1(OpenVPNTestServer::kLogin));
    QTest::keyClicks(view.passwordField, QString::fromLatin1(OpenVPNTestServer::kPassword));
    ASSERT_TRUE(view.connectButton->isEnabled());
    QTest::mouseClick(view.connectButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.connected(); }, kStepMilliseconds));
    EXPECT_EQ(view.statusLabel->text(), QStringLiteral("Connected to"));
    EXPECT_EQ(view.nameLabel->text(), view.currentServer()->name());
    // The label shows only what the window believes. A ping to the server's address inside the
    // tunnel shows that traffic passes, and the same ping must fail after the disconnect.
    EXPECT_TRUE(vpnServer.clientPings(OpenVPNTestServer::tunnelAddress(kavrin::UDP)))
        << "no tunnel to the server";

    // Waited for so that the screenshot below contains the flag. A missing flag is recorded as a
    // failure but does not keep the disconnect from being tested.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !view.flagImage->image().isNull(); }, kStepMilliseconds));
    QDir().mkpath(QStringLiteral(KAVRIN_SCREENSHOT_DIR));
    mainMenu.window().grab().save(QStringLiteral(KAVRIN_SCREENSHOT_DIR "/connected.png"));

    QTest::mouseClick(view.connectButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.connectingProgress->isAnimating(); },
                                kStepMilliseconds));
    EXPECT_FALSE(view.connected());
    EXPECT_EQ(view.statusLabel->text(), QStringLiteral("Disconnected"));
    EXPECT_FALSE(vpnServer.clientPings(OpenVPNTestServer::tunnelAddress(kavrin::UDP)));
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(alerts.caught().empty()) << alerts.caught().front().text.toStdString();
}
