// The classic screens end to end, as `Kavrin --screen classic` runs them: the
// application's shared objects and helper chain made as main() makes them, the
// helper installed by the launch chain into a temporary root, and the test
// OpenVPN server and a development web service of their own in the server's
// client namespace. A user signs in, chooses on the home screen and in the
// settings screen, connects and disconnects.
#include "App/Data/DataBase.h"
#include "App/Screens/Account/Login.h"
#include "App/Screens/Home/Home.h"
#include "App/Source/AppDelegate.h"
#include "App/Source/AppSharedObjects.h"
#include "App/Source/HelperChain.h"
#include "tests/App/EndToEnd/EndToEndTest.h"
#include "tests/support/log/CapturedLog.h"
#include "tests/support/openvpn/OpenVPNTestServer.h"
#include "tests/support/screens/ClassicStoryboard.h"
#include "tests/support/screens/HomeRows.h"
#include "tests/support/webservice/DefaultPortWebService.h"
#include "tests/support/widgets/AlertCatcher.h"
#include "tests/support/widgets/Screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QSettings>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The public address country in the development web service's fixture.
const QString kPublicCountry = QStringLiteral("Germany");

bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kStepMilliseconds);
}

template <typename T> T* part(const QWidget* view, const char* name) {
    return view->findChild<T*>(QString::fromLatin1(name));
}

// A choice as the user makes it in a pop-up button.
void choose(QComboBox* picker, int index) {
    ASSERT_GE(index, 0);
    picker->setCurrentIndex(index);
    emit picker->activated(index);
}

class ClassicEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override {
        EndToEndTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        vpnServer = std::make_unique<OpenVPNTestServer>();
        inClientNamespace = std::make_unique<InNetworkNamespace>(vpnServer->clientNamespace());
        ASSERT_TRUE(inClientNamespace->entered());
        webService = std::make_unique<DefaultPortWebService>();
        QSettings().clear();
        sharedObjects = std::make_unique<AppSharedObjects>();
        bundle = std::make_unique<Bundle>(trustedBundle());
        delegate = std::make_unique<AppDelegate>(
            *bundle, HelperInstallation{jobPaths(), KAVRIN_INSTALLER, KAVRIN_BUNDLED_HELPER});
        HelperChain::setSharedChain(&delegate->helperChain());
        QString error;
        storyboard = makeClassicStoryboard(error);
        ASSERT_TRUE(storyboard) << error.toStdString();
        loginWindow = storyboard->showScene(QStringLiteral("ClassicWindow"));
        delegate->applicationDidFinishLaunching();
    }

    void TearDown() override {
        HelperChain::setSharedChain(nullptr);
        storyboard.reset();
        delegate.reset();
        sharedObjects.reset();
        webService.reset();
        inClientNamespace.reset();
        vpnServer.reset();
        EndToEndTest::TearDown();
    }

    // Signs in with the test account (which the test OpenVPN server also
    // takes) as a user does; the home screen's view, or null.
    QWidget* signInToHome() {
        auto* login = static_cast<Login*>(loginWindow->contentViewController());
        // The first run stores the server list before anything else.
        EXPECT_TRUE(waitFor([] { return !DataBase().getAllServers().empty(); }));
        QTest::keyClicks(login->LoginEmainTxt, QString::fromLatin1(OpenVPNTestServer::kLogin));
        QTest::keyClicks(login->LoginPasswordSecTxt,
                         QString::fromLatin1(OpenVPNTestServer::kPassword));
        QTest::mouseClick(login->BtnLogin, Qt::LeftButton);
        QWidget* home = nullptr;
        EXPECT_TRUE(waitFor([&home] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->isVisible() && part<QPushButton>(window, "BtnConnect") != nullptr) {
                    home = window;
                }
            }
            return home != nullptr;
        }));
        return home;
    }

    // Opens the server list from the home screen and picks its first server.
    static void pickFirstServer(QWidget* home) {
        QTest::mouseClick(part<QPushButton>(home, "BtnHomeServers"), Qt::LeftButton);
        QPointer<QTableView> list;
        ASSERT_TRUE(waitFor([&] {
            list = part<QTableView>(home, "ServerList");
            return list && list->isVisible() && list->model()->rowCount() > 0;
        }));
        const std::int32_t before = Global::sharedInstance().ServerIndex();
        for (int row = 0; Global::sharedInstance().ServerIndex() == before && list &&
                          row < list->model()->rowCount();
             ++row) {
            const QModelIndex index = list->model()->index(row, 1);
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(index).center());
        }
        ASSERT_NE(Global::sharedInstance().ServerIndex(), before);
        EXPECT_TRUE(waitFor([&list] { return list.isNull(); })) << "the list stayed open";
    }

    // Presses the connect button and waits for the reply's title.
    static bool pressConnect(QWidget* home, const char* title) {
        QTest::mouseClick(part<QPushButton>(home, "BtnConnect"), Qt::LeftButton);
        return waitFor([home, title] {
            return part<QLabel>(home, "HomeConTitleLbl")->text() == QString::fromLatin1(title) &&
                   part<QPushButton>(home, "BtnConnect")->isVisible();
        });
    }

    CapturedLog log;
    AlertCatcher alerts;
    std::unique_ptr<OpenVPNTestServer> vpnServer;
    std::unique_ptr<InNetworkNamespace> inClientNamespace;
    std::unique_ptr<DefaultPortWebService> webService;
    std::unique_ptr<AppSharedObjects> sharedObjects;
    std::unique_ptr<Bundle> bundle;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<Storyboard> storyboard;
    StoryboardWindowController* loginWindow = nullptr;
};

TEST_F(ClassicEndToEndTest, SignInChooseSetDefaultsConnectAndDisconnect) {
    QWidget* home = signInToHome();
    ASSERT_NE(home, nullptr);
    auto* address = part<QLabel>(home, "HomeConIPLbl");

    // The launch installed the helper; the home screen's own chain finds it
    // installed at 1.0, sends the paths, asks the status, and only then the
    // address step colours the label red.
    const QString designed = address->text();
    ASSERT_TRUE(waitFor([address] { return HomeRows::textColour(address) == QColor(255, 0, 0); }));
    EXPECT_NE(address->text(), designed);
    const std::vector<std::string> chain = {"Service not found, installing it",
                                            "Showing scene Home", "Latest helper version: 1.0",
                                            "Current helper version: 1.0"};
    EXPECT_EQ(log.linesAmong(chain), chain);
    EXPECT_FALSE(log.has("Upgrading helper"));

    pickFirstServer(home);
    const QString server = part<QLabel>(home, "ServerName")->text();
    const std::int32_t sid = Global::sharedInstance().ServerIndex();
    auto* protocols = part<QComboBox>(home, "BtnHomeProtocol");
    auto* purposes = part<QComboBox>(home, "BtnHomePurpose");
    choose(protocols, protocols->findText(QStringLiteral("TCP")));
    choose(purposes, 1);
    EXPECT_EQ(part<QLabel>(home, "HomeProtocolLbl")->text(), QStringLiteral("TCP"));
    EXPECT_EQ(part<QLabel>(home, "HomePurposeLbl")->text(), purposes->itemText(1));

    QTest::mouseClick(part<QPushButton>(home, "BtnHomeSettings"), Qt::LeftButton);
    QPointer<QComboBox> defaultServer;
    ASSERT_TRUE(waitFor([&] {
        defaultServer = part<QComboBox>(home, "SettingCountryList");
        return defaultServer && defaultServer->isVisible();
    }));
    QWidget* settings = defaultServer->parentWidget();
    choose(defaultServer, defaultServer->findData(QString::number(sid)));
    choose(part<QComboBox>(settings, "SettingProtocolList"), 3);
    choose(part<QComboBox>(settings, "SettingPurposeList"), 2);
    EXPECT_EQ(part<QLabel>(settings, "SettingServerName")->text(), server);
    EXPECT_EQ(QSettings().value(QStringLiteral("DefaultServer")).toString(), QString::number(sid));
    EXPECT_EQ(QSettings().value(QStringLiteral("DefaultProtocol")).toString(), QStringLiteral("3"));
    EXPECT_EQ(QSettings().value(QStringLiteral("DefaultPurpose")).toString(), QStringLiteral("2"));
    QTest::keyClick(defaultServer->window(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&defaultServer] { return defaultServer.isNull(); }));
    EXPECT_EQ(part<QLabel>(home, "HomeProtocolLbl")->text(), QStringLiteral("TCP"));

    // The public address of the sign-in, shown again once disconnected.
    ASSERT_TRUE(waitFor([] { return Global::sharedInstance().ip() != nullptr; }));
    ASSERT_TRUE(pressConnect(home, "Click 1 to Disconnect"));
    EXPECT_TRUE(log.has("current protocol is 2"));
    EXPECT_EQ(address->text(), server);
    EXPECT_EQ(HomeRows::textColour(address), QColor(0, 255, 0));
    EXPECT_TRUE(vpnServer->clientPings(OpenVPNTestServer::tunnelAddress(kavrin::TCP)))
        << "no tunnel to the server";
    saveScreenshot(home, QStringLiteral("classic-connected"));

    ASSERT_TRUE(pressConnect(home, "Click 1 to Connect"));
    EXPECT_TRUE(log.has("DISCONNECTED"));
    EXPECT_EQ(address->text(), kPublicCountry);
    EXPECT_EQ(HomeRows::textColour(address), QColor(255, 0, 0));
    EXPECT_FALSE(vpnServer->clientPings(OpenVPNTestServer::tunnelAddress(kavrin::TCP)));

    // The defaults hold for the next home screen.
    const auto next = storyboard->instantiateViewController(QStringLiteral("Home"));
    auto& nextHome = static_cast<Home&>(*next);
    nextHome.view();
    EXPECT_EQ(nextHome.HomeProtocolLbl->text(), QStringLiteral("UDP"));
    EXPECT_EQ(nextHome.HomePurposeLbl->text(), purposes->itemText(2));
    EXPECT_TRUE(alerts.caught().empty()) << alerts.caught().front().text.toStdString();
}

// A tunnel left up by an earlier screen: a new home screen asks the helper's
// status after its chain and shows the reported server, not its own choice.
TEST_F(ClassicEndToEndTest, ANewHomeScreenStartsConnectedToALiveTunnelAndItsPressDisconnects) {
    QWidget* first = signInToHome();
    ASSERT_NE(first, nullptr);
    pickFirstServer(first);
    auto* protocols = part<QComboBox>(first, "BtnHomeProtocol");
    choose(protocols, protocols->findText(QStringLiteral("UDP")));
    ASSERT_TRUE(pressConnect(first, "Click 1 to Disconnect"));
    ASSERT_TRUE(vpnServer->clientPings(OpenVPNTestServer::tunnelAddress(kavrin::UDP)));
    const QString tunnelCountry = part<QLabel>(first, "ServerName")->text();

    const std::vector<ServerRow> rows = DataBase().getAllServers();
    const auto other =
        std::find_if(rows.begin(), rows.end(), [&tunnelCountry](const ServerRow& row) {
            return QString::fromStdString(row.at("country")) != tunnelCountry;
        });
    ASSERT_NE(other, rows.end());
    Global::sharedInstance().setServerIndex(std::stoi(other->at("sid")));

    const auto next = storyboard->instantiateViewController(QStringLiteral("Home"));
    auto& home = static_cast<Home&>(*next);
    home.view()->show();
    ASSERT_TRUE(waitFor([&home] { return home.isConnected(); }));
    EXPECT_EQ(home.ServerName->text(), QString::fromStdString(other->at("country")));
    HomeRows::expectConnected(home, tunnelCountry);
    saveScreenshot(home.view(), QStringLiteral("home-connected-at-start"));

    log.clear();
    ASSERT_TRUE(pressConnect(home.view(), "Click 1 to Connect"));
    EXPECT_TRUE(log.has("START DISCONNECTING"));
    EXPECT_TRUE(log.has("DISCONNECTED"));
    EXPECT_FALSE(home.isConnected());
    EXPECT_FALSE(vpnServer->clientPings(OpenVPNTestServer::tunnelAddress(kavrin::UDP)));
}

} // namespace
