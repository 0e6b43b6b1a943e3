// The connect window end to end: the real helper (with real openvpn against the
// test OpenVPN server), the development web service and a real Secret Service.
#include "App/Flags/FlagCache.h"
#include "App/Resources/AppImages.h"
#include "App/Source/Credentials/StoredCredentials.h"
#include "App/Source/ViewControllers/ConnectViewController.h"
#include "App/Source/ViewControllers/MenuViewController.h"
#include "App/Source/ViewControllers/PinCoordsByCountry.h"
#include "tests/App/Window/TestMainWindow.h"
#include "tests/support/helper/MisbehavingHelper.h"
#include "tests/support/log/CapturedLog.h"
#include "tests/support/widgets/AlertCatcher.h"
#include "tests/support/widgets/Screenshot.h"
#include "tests/support/world/ConnectWindowWorld.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QSettings>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// An upper limit, not a delay: a wait ends as soon as its condition holds.
constexpr int kReplyMilliseconds = 30000;

bool waitFor(const std::function<bool()>& condition, int milliseconds = kReplyMilliseconds) {
    // The event loop runs while the condition is polled, which lets replies, timers and animations
    // make progress. On a timeout the result is false, so callers have to check it.
    return QTest::qWaitFor(condition, milliseconds);
}

bool showsImage(QPushButton* button, const QIcon& icon) {
    // QIcon has no comparison of its own, so both icons are drawn at the button's icon size and
    // compared pixel by pixel. A null image counts as not shown; otherwise two empty icons would
    // be taken for a match.
    const QImage shown = button->icon().pixmap(button->iconSize()).toImage();
    return !shown.isNull() && shown == icon.pixmap(button->iconSize()).toImage();
}

// Each test builds its own MainWindow on top of a world that is shared between tests. SetUp clears
// what could leak in from an earlier test, and TearDown puts the web service back for the next
// one.
class ConnectWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // Skipping returns from SetUp before the world is set, and googletest then leaves out the
        // test body but still runs TearDown, which therefore has to cope with a null world.
        if (geteuid() != 0) {
            GTEST_SKIP() << "needs root: the helper runs in a network namespace";
        }
        world = &ConnectWindowWorld::shared();
        ASSERT_TRUE(world->prepareHelper());
        // Settings and the stored password outlive a window, so leftovers would be filled into the
        // next one and change which buttons are enabled.
        QSettings().clear();
        StoredCredentials::savePassword(QString());
    }
    void TearDown() override {
        if (world == nullptr) {
            return;
        }
        // An alert is a failure unless the test has announced it. The flag is read here, after the
        // test body, so a test may set it at any point before it ends.
        if (!expectsAlerts) {
            for (const AlertCatcher::Caught& alert : alerts.caught()) {
                ADD_FAILURE() << "unexpected alert: " << alert.text.toStdString();
            }
        }
        // A list still held, a failing scenario or a generated server count would otherwise carry
        // over to the next test, because the service belongs to the shared world.
        world->webService().releaseHeldLists();
        world->webService().setScenario(QStringLiteral("normal"));
        world->webService().setGeneratedServers(0);
    }

    bool logged(const std::string& text) const { return log.mentions(text); }

    // Launch: the window asks the helper for the status and shows a disconnected one.
    void launchDisconnected(MainWindow& main) {
        // The menu button is disabled until the status reply has been handled, so its becoming
        // enabled marks the end of the launch.
        main.controller.updateStatus();
        ASSERT_TRUE(waitFor([&] { return main.view().menuButton->isEnabled(); }));
    }

    // Opened, and slid in: a click lands where the panel is drawn.
    MenuViewController& openMenu(ConnectViewController& view) {
        QTest::mouseClick(view.menuButton, Qt::LeftButton);
        MenuViewController& menu = *view.menuController;
        // The panel slides in after the click, and position (0, 0) is where it comes to rest. This
        // is an EXPECT because the function returns a reference, while a failing ASSERT needs a
        // function that returns nothing.
        EXPECT_TRUE(waitFor([&] { return menu.menuView->pos() == QPoint(0, 0); }));
        return menu;
    }

    void chooseProtocol(MenuViewController& menu, const QString& title, VPNProtocol protocol) {
        const int index = menu.protocolPopup->findText(title);
        ASSERT_GE(index, 0);
        menu.protocolPopup->setCurrentIndex(index);
        // Setting the index from code does not emit activated, which Qt keeps for a choice made by
        // the user, so the signal is sent by hand. That also makes it fire when the protocol was
        // already the current one.
        emit menu.protocolPopup->activated(index);
        // The previous protocol's servers may stay in place until the reply arrives, so a filled
        // list proves nothing. The wait also asks for the new protocol in the first entry and for
        // a table with as many rows as the list.
        ASSERT_TRUE(waitFor([&] {
            return !menu.servers().isEmpty() && menu.servers().first().protocol() == protocol &&
                   menu.serversTable->model()->rowCount() == menu.servers().size();
        }));
        // The wait looked at the first server alone; this covers the rest and catches a list of
        // mixed protocols.
        for (const ServerInfo& server : menu.servers()) {
            ASSERT_EQ(server.protocol(), protocol) << server.description().toStdString();
        }
    }

    ServerInfo chooseServerIn(MenuViewController& menu, const QString& country) {
        for (int row = 0; row < menu.servers().size(); ++row) {
            if (menu.servers().at(row).country() == country) {
                // The server is copied before its row is selected, so the returned value does not
                // depend on what the selection does to the menu or its list.
                const ServerInfo server = menu.servers().at(row);
                menu.serversTable->selectRow(row);
                return server;
            }
        }
        // Without a match the test is marked as failed and goes on with a default-constructed
        // server, since an ASSERT cannot be used in a function that returns a value.
        ADD_FAILURE() << "no server in " << country.toStdString();
        return {};
    }

    ServerInfo chooseUdpServer(ConnectViewController& view, const QString& country) {
        MenuViewController& menu = openMenu(view);
        chooseProtocol(menu, QStringLiteral("OpenVPN UDP"), VPNProtocol::UDP);
        return chooseServerIn(menu, country);
    }

    // Launched, a UDP server in the USA chosen, the test account's user name
    // and the given password typed: ready for the connect button.
    ServerInfo readyToConnect(MainWindow& main, const QString& password) {
        // The order matters: the fields stay disabled after the status reply until the menu
        // closes, and choosing a server closes it. Typing has to come last, because a disabled
        // field takes no input.
        launchDisconnected(main);
        const ServerInfo server = chooseUdpServer(main.view(), QStringLiteral("usa"));
        QTest::keyClicks(main.view().loginField, QString::fromLatin1(OpenVPNTestServer::kLogin));
        QTest::keyClicks(main.view().passwordField, password);
        return server;
    }

    // What a user can do once a request has ended, whatever its outcome.
    static void expectUsableAndIdle(ConnectViewController& view) {
        EXPECT_FALSE(view.connectingProgress->isAnimating());
        EXPECT_TRUE(view.menuButton->isEnabled());
        EXPECT_TRUE(view.connectButton->isEnabled());
        EXPECT_TRUE(view.loginField->isEnabled());
        EXPECT_TRUE(view.passwordField->isEnabled());
    }

    // Stays null when the test is skipped. The fixture points to the shared world and does not own
    // it.
    ConnectWindowWorld* world = nullptr;
    // As fixture members, the alert catcher and the log capture are in place before a test creates
    // its window and are still there after that window is gone, so they cover its whole life.
    AlertCatcher alerts;
    bool expectsAlerts = false;
    CapturedLog log;
};

TEST_F(ConnectWindowTest, LaunchAgainstADisconnectedHelperEnablesOnlyTheMenuUntilItCloses) {
    MainWindow main;
    ConnectViewController& view = main.view();
    // The window starts out in its waiting state: the spinner turns and the buttons are disabled
    // before updateStatus has been called.
    EXPECT_TRUE(view.connectingProgress->isAnimating());
    EXPECT_FALSE(view.menuButton->isEnabled());
    EXPECT_FALSE(view.connectButton->isEnabled());
    saveScreenshot(&main.window, QStringLiteral("1-waiting-for-status"));

    launchDisconnected(main);
    EXPECT_FALSE(view.connectingProgress->isAnimating());
    EXPECT_EQ(view.statusLabel->text(), QStringLiteral("Disconnected"));
    // The casts give the braced list a single element type, which the loop needs in order to
    // deduce it.
    for (QWidget* rest :
         {static_cast<QWidget*>(view.connectButton), static_cast<QWidget*>(view.loginField),
          static_cast<QWidget*>(view.passwordField), static_cast<QWidget*>(view.portField)}) {
        EXPECT_FALSE(rest->isEnabled()) << rest->objectName().toStdString();
    }
    EXPECT_TRUE(showsImage(view.connectButton, AppImages::connectButtonImage()));
    EXPECT_FALSE(view.flagImage->isVisible());
    EXPECT_FALSE(view.pinImage->isVisible());

    MenuViewController& menu = openMenu(view);
    ASSERT_TRUE(menu.view()->isVisible());
    EXPECT_EQ(menu.protocolPopup->currentText(), QStringLiteral("PPTP"));
    // No protocol was picked here, so these rows come from the list that the window asks for by
    // itself.
    ASSERT_TRUE(waitFor([&] { return menu.serversTable->model()->rowCount() > 0; }));

    // Both clicks go to the same widget, which reaches beyond the drawn panel, so the position
    // alone decides: (100, 30) lies on the panel and leaves the menu open, (500, 200) lies beside
    // it and closes it.
    QTest::mouseClick(menu.view(), Qt::LeftButton, {}, QPoint(100, 30));
    EXPECT_TRUE(menu.view()->isVisible()) << "a click inside the panel closed it";
    QTest::mouseClick(menu.view(), Qt::LeftButton, {}, QPoint(500, 200));
    EXPECT_FALSE(menu.view()->isVisible());
    EXPECT_TRUE(view.connectButton->isEnabled()) << "enabled even without credentials";
    EXPECT_TRUE(view.loginField->isEnabled());
    EXPECT_TRUE(view.passwordField->isEnabled());
    EXPECT_TRUE(view.portField->isEnabled());

    // No row was chosen, so the press ends inside the window: a line is logged, the spinner stays
    // still and the button remains enabled.
    QTest::mouseClick(view.connectButton, Qt::LeftButton);
    EXPECT_TRUE(logged("Server not selected"));
    EXPECT_FALSE(view.connectingProgress->isAnimating());
    EXPECT_TRUE(view.connectButton->isEnabled());
}

// The credential store is read once the window is on screen, before the
// status reply enables the fields.
TEST_F(ConnectWindowTest, StoredCredentialsAreFilledInAfterTheWindowIsShown) {
    // Both values are saved before the window exists, so the window can get them from the store
    // and from nowhere else.
    StoredCredentials::saveLogin(QStringLiteral("al"));
    StoredCredentials::savePassword(QStringLiteral("p7Qx"));
    MainWindow main;
    ConnectViewController& view = main.view();
    // The event loop has not run since the window was created, so a password present at this point
    // would have been read during construction. The wait below then lets the delayed read happen.
    EXPECT_TRUE(view.passwordField->text().isEmpty()) << "read before the window was shown";
    ASSERT_TRUE(waitFor([&] { return view.passwordField->text() == QStringLiteral("p7Qx"); }));
    EXPECT_EQ(view.loginField->text(), QStringLiteral("al"));
    launchDisconnected(main);
    // Handling the status reply must leave the filled-in password alone.
    EXPECT_EQ(view.passwordField->text(), QStringLiteral("p7Qx"));
}

TEST_F(ConnectWindowTest, ChoosingAServerFillsTheServerLine) {
    MainWindow main;
    ConnectViewController& view = main.view();
    launchDisconnected(main);

    MenuViewController& menu = openMenu(view);
    chooseProtocol(menu, QStringLiteral("OpenVPN UDP"), VPNProtocol::UDP);
    QStringList order;
    for (int i = 0; i < menu.protocolPopup->count(); ++i) {
        order << menu.protocolPopup->itemText(i);
    }
    EXPECT_EQ(order, (QStringList{"OpenVPN UDP", "PPTP", "L2TP", "OpenVPN TCP"}));
    const ServerInfo& first = menu.servers().first();
    // The picture arrives separately from the list, so the cache has to hold it before the row's
    // decoration is checked; an earlier check could find a null image.
    ASSERT_TRUE(waitFor([&] { return !FlagCache::shared().cached(first.country()).isNull(); }));
    const QModelIndex firstRow = menu.serversTable->model()->index(0, 0);
    EXPECT_EQ(firstRow.data().toString(), first.name());
    EXPECT_FALSE(firstRow.data(Qt::DecorationRole).value<QImage>().isNull());
    saveScreenshot(&main.window, QStringLiteral("2-disconnected-menu-open"));

    const ServerInfo udp = chooseServerIn(menu, QStringLiteral("germany"));
    EXPECT_FALSE(menu.view()->isVisible());
    // With the selection cleared, picking the same row the next time is again a change of
    // selection.
    EXPECT_TRUE(menu.serversTable->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(view.currentServer(), udp);
    EXPECT_EQ(view.dnsLabel->text(), udp.dns());
    EXPECT_EQ(view.protocolLabel->text(), QStringLiteral("OpenVPN UDP"));
    EXPECT_EQ(view.portField->text(), QString::number(udp.port()));
    EXPECT_TRUE(view.portField->isEnabled());
    EXPECT_TRUE(view.nameLabel->text().isEmpty()) << "the name shows only while connected";

    struct Portless {
        QString title;
        VPNProtocol protocol;
    };
    // The UDP choice above left a port in the field, so the empty text checked below shows that a
    // protocol without a port removes the old value and does not merely skip writing a new one.
    for (const Portless& c : {Portless{QStringLiteral("PPTP"), VPNProtocol::PPTP},
                              Portless{QStringLiteral("L2TP"), VPNProtocol::L2TP}}) {
        SCOPED_TRACE(c.title.toStdString());
        // Choosing a server closed the menu, so every round opens it again. The test goes on using
        // its first menu reference and so relies on the view keeping the same menu controller.
        openMenu(view);
        chooseProtocol(menu, c.title, c.protocol);
        const ServerInfo server = chooseServerIn(menu, QStringLiteral("france"));
        EXPECT_EQ(view.protocolLabel->text(), c.title);
        EXPECT_EQ(view.dnsLabel->text(), server.dns());
        EXPECT_TRUE(view.portField->text().isEmpty());
        EXPECT_FALSE(view.portField->isEnabled());
        EXPECT_TRUE(view.loginField->isEnabled());
    }
}

TEST_F(ConnectWindowTest, ALateListOfAnEarlierProtocolIsIgnored) {
    MainWindow main;
    launchDisconnected(main);
    DefaultPortWebService& service = world->webService();
    MenuViewController& menu = openMenu(main.view());
    const auto pptpLists = [&] {
        return service.requestedPaths().filter(u"pptp.php").size();
    };
    // Launching may already have asked for this list, so the check further down compares with this
    // count and not with zero.
    const qsizetype pptpListsBefore = pptpLists();
    // The hold has to be in place before the click. Waiting until the service holds the request
    // then makes sure that the PPTP request went out before the UDP one, whose list is shown while
    // the older reply is still pending.
    service.holdNextList();
    QTest::mouseClick(menu.reloadButton, Qt::LeftButton); // asks for the PPTP list
    ASSERT_TRUE(waitFor([&] { return service.heldLists() == 1; }));
    chooseProtocol(menu, QStringLiteral("OpenVPN UDP"), VPNProtocol::UDP);

    service.releaseHeldLists();
    // The service logs a request once its reply is out.
    ASSERT_TRUE(waitFor([&] { return pptpLists() == pptpListsBefore + 1; }));
    // A later failed list is a barrier: its reply comes after the late one.
    expectsAlerts = true;
    service.setScenario(QStringLiteral("server-error"));
    QTest::mouseClick(menu.reloadButton, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !alerts.caught().empty(); }));
    EXPECT_EQ(alerts.caught().front().text, QStringLiteral("Unable to fetch server list."));

    ASSERT_FALSE(menu.servers().isEmpty());
    // By now the late PPTP reply and the barrier after it have both come in, so a list replaced by
    // either would show up here, or in the table's first row below.
    for (const ServerInfo& server : menu.servers()) {
        ASSERT_EQ(server.protocol(), VPNProtocol::UDP) << server.description().toStdString();
    }
    EXPECT_EQ(menu.serversTable->model()->index(0, 0).data().toString(),
              menu.servers().front().name());
}

// Ten thousand servers, countries in blocks: the rows on screen are all of the
// first country, so only its flag may be asked for, once, until the table
// scrolls to the last rows.
TEST_F(ConnectWindowTest, AMenuOfManyServersDrawsAndFetchesFlagsForTheShownRowsOnly) {
    constexpr int kServers = 10000;
    world->webService().setGeneratedServers(kServers);
    world->webService().setScenario(QStringLiteral("normal")); // forgets earlier requests
    MainWindow main;                                           // asks for the first list
    launchDisconnected(main);
    MenuViewController& menu = openMenu(main.view());
    const auto flagRequests = [&] {
        return world->webService().requestedPaths().filter(QStringLiteral("/admin/country/"));
    };
    ASSERT_TRUE(waitFor([&] { return menu.serversTable->model()->rowCount() == kServers; }));
    const QString first = menu.servers().first().country();
    const QString last = menu.servers().last().country();
    // With the same country at both ends, scrolling down would need no new flag and the last part
    // of the test would prove nothing.
    ASSERT_NE(first, last);
    ASSERT_TRUE(waitFor([&] { return !FlagCache::shared().cached(first).isNull(); }));
    QTest::mouseClick(menu.reloadButton, Qt::LeftButton); // a barrier: the list comes again
    ASSERT_TRUE(waitFor([&] {
        // The scenario call above emptied the request record, so two list requests are expected:
        // one from the launch and one from the reload.
        return world->webService().requestedPaths().filter(QStringLiteral(".php")).size() == 2;
    }));
    saveScreenshot(&main.window, QStringLiteral("5-menu-of-many-servers"));
    const QStringList shownFlags = flagRequests();
    // At most one and not exactly one, since a flag that is already cached needs no request. If
    // thousands of hidden rows asked for theirs, the other country's path would appear here.
    EXPECT_LE(shownFlags.size(), 1) << shownFlags.join(u' ').toStdString();
    for (const QString& path : shownFlags) {
        EXPECT_TRUE(path.endsWith(QStringLiteral("/%1.png").arg(first))) << path.toStdString();
    }

    menu.serversTable->scrollToBottom();
    ASSERT_TRUE(waitFor([&] { return !FlagCache::shared().cached(last).isNull(); }));
    EXPECT_TRUE(flagRequests().last().endsWith(QStringLiteral("/%1.png").arg(last)));
}

TEST_F(ConnectWindowTest, AFailedServerListShowsTheAlertAndKeepsTheRows) {
    MainWindow main;
    launchDisconnected(main);
    MenuViewController& menu = openMenu(main.view());
    chooseProtocol(menu, QStringLiteral("OpenVPN TCP"), VPNProtocol::TCP);
    // A copy, so that the comparison after the failed reload is made against the old rows and not
    // against the menu's own, possibly changed, list.
    const QList<ServerInfo> before = menu.servers();

    world->webService().setScenario(QStringLiteral("server-error"));
    expectsAlerts = true;
    QTest::mouseClick(menu.reloadButton, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !alerts.caught().empty(); }));
    const AlertCatcher::Caught& alert = alerts.caught().front();
    EXPECT_EQ(alert.text, QStringLiteral("Unable to fetch server list."));
    EXPECT_EQ(alert.informativeText,
              QStringLiteral("Kavrin unable to fetch server list. Please check your internet "
                             "connection."));
    EXPECT_EQ(alert.icon, QMessageBox::Warning);
    EXPECT_EQ(alert.modality, Qt::ApplicationModal);
    EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("OK")});
    EXPECT_TRUE(logged("Error while getting servers list: "));
    EXPECT_EQ(menu.servers(), before);
    EXPECT_EQ(menu.serversTable->model()->rowCount(), before.size());

    // An empty list is a valid answer, unlike a failed request: it removes the rows and raises no
    // alert, so the count of caught alerts stays at one.
    world->webService().setScenario(QStringLiteral("status-0")); // an empty list
    QTest::mouseClick(menu.reloadButton, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return menu.serversTable->model()->rowCount() == 0; }));
    EXPECT_TRUE(menu.servers().isEmpty());
    EXPECT_EQ(alerts.caught().size(), 1u);
}

TEST_F(ConnectWindowTest, EveryKeystrokeIsStoredAndMissingCredentialsDisableConnecting) {
    MainWindow main;
    ConnectViewController& view = main.view();
    launchDisconnected(main);
    chooseUdpServer(view, QStringLiteral("usa"));

    // Nothing is submitted between typing and the checks, so the store must have been written by
    // the keystrokes themselves.
    QTest::keyClicks(view.loginField, QStringLiteral("al"));
    EXPECT_EQ(StoredCredentials::loadLogin(), QStringLiteral("al"));
    EXPECT_FALSE(view.connectButton->isEnabled()) << "no password yet";
    QTest::keyClicks(view.passwordField, QStringLiteral("p7Qx"));
    EXPECT_EQ(StoredCredentials::knownPassword(), QStringLiteral("p7Qx"));
    // The password may be in the credential store but must not end up in the plain settings.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("password")));
    EXPECT_TRUE(view.connectButton->isEnabled());

    // Two presses remove the two letters of "al". The store has to follow down to the empty login,
    // and the button is disabled again although the password is still there.
    QTest::keyClick(view.loginField, Qt::Key_Backspace);
    QTest::keyClick(view.loginField, Qt::Key_Backspace);
    EXPECT_EQ(StoredCredentials::loadLogin(), QString());
    EXPECT_FALSE(view.connectButton->isEnabled());
    EXPECT_FALSE(logged("p7Qx")) << "the password reached the log";

    // A menu round trip enables the button again; pressing it sends nothing.
    openMenu(view);
    QTest::mouseClick(view.menuController->view(), Qt::LeftButton, {}, QPoint(500, 200));
    ASSERT_TRUE(view.connectButton->isEnabled());
    // The number of lines the helper has written so far is the starting point of the search below,
    // so output from before this click is not counted.
    const std::size_t helperLines = world->helper().lineCount();
    QTest::mouseClick(view.connectButton, Qt::LeftButton);
    EXPECT_FALSE(view.connectButton->isEnabled());
    EXPECT_FALSE(view.connectingProgress->isAnimating());
    EXPECT_TRUE(view.menuButton->isEnabled());
    // Asking for the status after the click gives a wrongly sent Connect time to show itself. The
    // helper's state, the window's log and the helper's new lines are then checked for traces of
    // one.
    const std::optional<kavrin::XPCResponse> status = world->askStatus();
    ASSERT_TRUE(status.has_value()) << "the helper did not answer";
    EXPECT_EQ(status->status().status(), kavrin::DISCONNECTED);
    EXPECT_FALSE(logged("END CONNECTING")) << "a Connect request was answered";
    EXPECT_EQ(world->helper().countLines("Connecting to", helperLines), 0u);
}

TEST_F(ConnectWindowTest, ConnectsAndDisconnectsThroughTheHelper) {
    MainWindow main;
    ConnectViewController& view = main.view();
    const ServerInfo server =
        readyToConnect(main, QString::fromLatin1(OpenVPNTestServer::kPassword));

    QTest::mouseClick(view.connectButton, Qt::LeftButton);
    // These checks follow the click without a wait, so the busy state has to be set while the
    // click is being handled and not when the helper replies.
    EXPECT_TRUE(view.connectingProgress->isAnimating());
    EXPECT_EQ(view.statusLabel->text(), QStringLiteral("Connecting…"));
    EXPECT_FALSE(view.menuButton->isEnabled());
    EXPECT_FALSE(view.loginField->isEnabled());
    ASSERT_TRUE(waitFor([&] { return view.connected(); }));
    EXPECT_FALSE(view.connectingProgress->isAnimating());
    EXPECT_EQ(view.statusLabel->text(), QStringLiteral("Connected to"));
    EXPECT_EQ(view.nameLabel->text(), server.name());
    EXPECT_TRUE(showsImage(view.connectButton, AppImages::disconnectButtonImage()));
    EXPECT_FALSE(view.menuButton->isEnabled());
    EXPECT_TRUE(view.connectButton->isEnabled());
    EXPECT_TRUE(view.flagImage->isVisible());
    // The flag view becomes visible before its picture is sure to have arrived, so the image is
    // waited for separately.
    ASSERT_TRUE(waitFor([&] { return !view.flagImage->image().isNull(); }));
    ASSERT_TRUE(view.pinImage->isVisible());
    const QPointF pin = PinCoordsByCountry::getPinCoordsForCountry(server.country());
    // Pin coordinates count upwards from the bottom of the view, while Qt counts downwards from
    // the top. In a view 400 high, a pin at y 100 with an image 30 high belongs at 400 - 100 - 30
    // = 270.
    EXPECT_EQ(view.pinImage->pos(),
              QPoint(static_cast<int>(pin.x()),
                     view.view()->height() - static_cast<int>(pin.y()) - view.pinImage->height()));
    saveScreenshot(&main.window, QStringLiteral("3-connected"));

    {
        SCOPED_TRACE("a window launched while the tunnel is up");
        // No server was chosen in this window's menu, so the name, DNS, protocol and port it shows
        // cannot come from a selection made here. The inner scope destroys it before the first
        // window disconnects.
        MainWindow second;
        ConnectViewController& relaunched = second.view();
        second.controller.updateStatus();
        ASSERT_TRUE(waitFor([&] { return relaunched.connected(); }));
        // The spinner may stop later than the connected state is set, so it gets a wait of its
        // own.
        ASSERT_TRUE(waitFor([&] { return !relaunched.connectingProgress->isAnimating(); }));
        EXPECT_EQ(relaunched.nameLabel->text(), server.name());
        EXPECT_EQ(relaunched.dnsLabel->text(), server.dns());
        EXPECT_EQ(relaunched.protocolLabel->text(), QStringLiteral("OpenVPN UDP"));
        EXPECT_EQ(relaunched.portField->text(), QString::number(server.port()));
        EXPECT_FALSE(relaunched.menuButton->isEnabled());
        EXPECT_TRUE(relaunched.connectButton->isEnabled());
        EXPECT_TRUE(relaunched.pinImage->isVisible());
        EXPECT_TRUE(showsImage(relaunched.connectButton, AppImages::disconnectButtonImage()));
    }

    // While connected, the same button ends the tunnel. The menu stays locked until the disconnect
    // has finished, so the server cannot be changed in between.
    QTest::mouseClick(view.connectButton, Qt::LeftButton);
    EXPECT_TRUE(view.connectingProgress->isAnimating());
    EXPECT_EQ(view.statusLabel->text(), QStringLiteral("Disconnecting…"));
    EXPECT_FALSE(view.menuButton->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !view.connected(); }));
    expectUsableAndIdle(view);
    EXPECT_EQ(view.statusLabel->text(), QStringLiteral("Disconnected"));
    EXPECT_TRUE(view.nameLabel->text().isEmpty());
    EXPECT_TRUE(showsImage(view.connectButton, AppImages::connectButtonImage()));
    EXPECT_FALSE(view.flagImage->isVisible());
    EXPECT_FALSE(view.pinImage->isVisible());
    EXPECT_EQ(view.currentServer(), server) << "a disconnect keeps the chosen server";
    // The password was handed over with the Connect request, and the helper must not repeat it in
    // its output.
    EXPECT_EQ(world->helper().countLines(OpenVPNTestServer::kPassword), 0u);
}

TEST_F(ConnectWindowTest, AuthorizationFailureAlertsOnceTheViewIsUsableAgain) {
    MainWindow main;
    ConnectViewController& view = main.view();
    readyToConnect(main, QStringLiteral("not-the-password"));

    bool usableWhileShown = false;
    expectsAlerts = true;
    // The state is recorded while the box is open, since a check after it closes could not tell
    // whether the view was released before or after the alert. The callback refers to locals of
    // this test and is valid only while the test body runs.
    alerts.setWhileShown([&](QMessageBox* box) {
        usableWhileShown = !view.connectingProgress->isAnimating() &&
                           view.menuButton->isEnabled() && view.connectButton->isEnabled() &&
                           view.loginField->isEnabled();
        saveScreenshot(&main.window, QStringLiteral("4-authorization-failed"), box);
    });
    QTest::mouseClick(view.connectButton, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !alerts.caught().empty(); }));
    // The wait ends at the first alert; this makes sure that one failed login did not raise two.
    ASSERT_EQ(alerts.caught().size(), 1u);
    const AlertCatcher::Caught& alert = alerts.caught().front();
    EXPECT_EQ(alert.text, QStringLiteral("Authorization failed."));
    EXPECT_EQ(alert.informativeText,
              QStringLiteral("Please check your username/password and try again."));
    EXPECT_EQ(alert.icon, QMessageBox::Warning);
    EXPECT_EQ(alert.modality, Qt::ApplicationModal);
    EXPECT_EQ(alert.window, &main.window) << "the alert belongs to the connect window";
    EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("OK")});
    EXPECT_TRUE(usableWhileShown);
    EXPECT_FALSE(view.connected());
    EXPECT_EQ(view.statusLabel->text(), QStringLiteral("Disconnected"));
    EXPECT_TRUE(showsImage(view.connectButton, AppImages::connectButtonImage()));
    EXPECT_TRUE(logged("NOT CONNECTED"));
}

TEST_F(ConnectWindowTest, AHelperKilledMidRequestLeavesTheViewUsable) {
    MainWindow main;
    ConnectViewController& view = main.view();
    readyToConnect(main, QString::fromLatin1(OpenVPNTestServer::kPassword));

    // Stopped, the helper takes the request but cannot answer it before it dies.
    ASSERT_EQ(::kill(world->helper().pid(), SIGSTOP), 0);
    expectsAlerts = true;
    QTest::mouseClick(view.connectButton, Qt::LeftButton);
    // The request is written before the click returns; what the click posted runs here.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(view.connectingProgress->isAnimating());
    EXPECT_FALSE(view.loginField->isEnabled());
    // The window is in the middle of its request here, so the loss of the helper has to end the
    // wait, raise the alert and release the controls.
    world->helper().kill();

    ASSERT_TRUE(waitFor([&] { return !alerts.caught().empty(); }));
    EXPECT_EQ(alerts.caught().front().text, QStringLiteral("Connection error."));
    EXPECT_EQ(alerts.caught().front().informativeText,
              QStringLiteral("Unable to connect to VPN server. Please try again."));
    expectUsableAndIdle(view);
    EXPECT_FALSE(view.connected());
}

// A helper that takes a Connect and never answers it (or answers under another
// message id): at the Connect's deadline the window alerts as for a lost helper.
TEST_F(ConnectWindowTest, AConnectTheHelperNeverAnswersEndsWithTheConnectionAlert) {
    using Misbehaviour = MisbehavingHelper::Misbehaviour;
    expectsAlerts = true;
    for (const Misbehaviour misbehaviour :
         {Misbehaviour::NeverAnswers, Misbehaviour::AnswersAnotherMessageId}) {
        SCOPED_TRACE(static_cast<int>(misbehaviour));
        // The fault applies to Connect requests; the status request made during launch is still
        // answered, and readyToConnect depends on that.
        MisbehavingHelper helper(misbehaviour, kavrin::CONNECT);
        using namespace std::chrono_literals;
        // The connection needs the helper's socket path and the window needs the connection, hence
        // this order of declarations. They are destroyed in reverse: window, connection, helper.
        // Each deadline is shorter than the 30 seconds of waitFor, so the request runs out before
        // the test gives up.
        SharedInstance<XPCConnection> quick(helper.socketPath(),
                                            RequestDeadlines{10s, 10s, 1500ms});
        ASSERT_TRUE(XPCConnection::sharedConnection().connect());
        // The catcher belongs to the fixture and keeps its alerts across both rounds. The second
        // round starts with one already caught, so it waits for the count to grow and reads the
        // last entry, not the first.
        const std::size_t alertsBefore = alerts.caught().size();
        MainWindow main;
        ConnectViewController& view = main.view();
        readyToConnect(main, QString::fromLatin1(OpenVPNTestServer::kPassword));
        QTest::mouseClick(view.connectButton, Qt::LeftButton);
        // Once the helper is known to have the Connect, the alert that follows stems from the
        // missing answer and not from a request that was never delivered.
        ASSERT_TRUE(helper.waitForTargetRequest());
        EXPECT_TRUE(view.connectingProgress->isAnimating());

        ASSERT_TRUE(waitFor([&] { return alerts.caught().size() > alertsBefore; }));
        EXPECT_EQ(alerts.caught().back().text, QStringLiteral("Connection error."));
        expectUsableAndIdle(view);
        EXPECT_FALSE(view.connected());
    }
}

} // namespace
