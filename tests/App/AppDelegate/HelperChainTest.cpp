// The helper chain at launch against real helpers over the real socket: the
// real installer into a temporary root, and a relay in front of the helper's
// socket that notes each request the application sends.
#include "App/Source/AppDelegate.h"
#include "App/Source/MainMenu.h"
#include "App/Source/ViewControllers/ConnectViewController.h"
#include "App/Source/ViewControllers/MenuViewController.h"
#include "App/Source/XPCConnection/XPCConnection.h"
#include "ChannelSettings.h"
#include "Platform/Lifetime/SharedInstance.h"
#include "Platform/ServiceManagement/DetachedHelper.h"
#include "Platform/ServiceManagement/HelperJob.h"
#include "Shared/Channel/ProductEnvironment.h"
#include "tests/App/AppDelegate/RecordingRelay.h"
#include "tests/support/files/TestFiles.h"
#include "tests/support/files/TestFolder.h"
#include "tests/support/helper/HelperClient.h"
#include "tests/support/helper/MisbehavingHelper.h"
#include "tests/support/log/CapturedLog.h"
#include "tests/support/widgets/AlertCatcher.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kChainMilliseconds = 30000;

class HelperChainTest : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "installing the helper needs root";
        }
        prepare();
    }

    void TearDown() override { cleanUp(); }

    // A temporary root with nothing installed, and the relay in front of its helper socket.
    void prepare() {
        rootFolder = std::make_unique<TestFolder>();
        root = rootFolder->path();
        fs::create_directories(root / "sock");
        // What the installer (run directly, as root) and the helper it starts read.
        setenv("KAVRIN_INSTALL_ROOT", root.c_str(), 1);
        setenv("KAVRIN_SOCKET_DIR", (root / "sock").c_str(), 1);
        relay = std::make_unique<RecordingRelay>(relaySocket(), helperSocket());
    }

    void cleanUp() {
        mainMenu.reset();
        delegate.reset();
        XPCConnection::sharedConnection().disconnect();
        relay.reset();
        if (!root.empty()) {
            stopDetachedHelper(jobPaths().pidFile(kXPCServiceIdentifier),
                               jobPaths().installedHelper(kXPCServiceIdentifier));
            rootFolder.reset();
        }
        log.clear();
    }

    HelperJobPaths jobPaths() const { return HelperJobPaths(root, kHelperJobFolders); }
    std::string helperSocket() const { return (root / "sock" / kXPCServiceIdentifier).string(); }
    std::string relaySocket() const {
        return (relayFolder.path() / kXPCServiceIdentifier).string();
    }

    HelperInstallation installation() const {
        return {jobPaths(), KAVRIN_INSTALLER, KAVRIN_BUNDLED_HELPER};
    }

    // The helper job as a user would have it from an earlier installation.
    void installBeforehand(const fs::path& helper) {
        AuthorizedRun run;
        ASSERT_TRUE(blessHelper(kXPCServiceIdentifier, KAVRIN_INSTALLER, helper,
                                installerPassedOnVariables(), run))
            << run.errorOutput;
        installedPid = runningHelperPid();
        ASSERT_GT(installedPid, 0);
    }

    pid_t runningHelperPid() const {
        return runningDetachedHelper(jobPaths().pidFile(kXPCServiceIdentifier),
                                     jobPaths().installedHelper(kXPCServiceIdentifier))
            .value_or(-1);
    }

    // Launches with the main interface loaded, as the application does, and
    // waits until the status reply came or an alert was shown.
    void launch(HelperInstallation chainInstallation) {
        // The alert as users see it, drawn into screenshots/ of the build folder.
        alerts = std::make_unique<AlertCatcher>();
        alerts->setWhileShown([](QMessageBox* box) {
            QDir().mkpath(QStringLiteral(KAVRIN_SCREENSHOT_DIR));
            box->grab().save(
                QStringLiteral(KAVRIN_SCREENSHOT_DIR "/%1.png")
                    .arg(QString::fromUtf8(
                        testing::UnitTest::GetInstance()->current_test_info()->name())));
        });
        delegate = std::make_unique<AppDelegate>(bundle, std::move(chainInstallation));
        mainMenu = std::make_unique<MainMenu>(*delegate);
        mainMenu->window().show();
        delegate->applicationDidFinishLaunching();
        const bool ended = QTest::qWaitFor(
            [this] { return logged("END GETTING STATUS") || !chainAlerts().empty(); },
            kChainMilliseconds);
        EXPECT_TRUE(ended) << "the chain neither ended nor showed an alert";
    }
    void launch() { launch(installation()); }

    ConnectViewController& view() { return *mainMenu->windowController().viewController(); }

    bool logged(const std::string& text) const { return log.mentions(text); }

    std::optional<kavrin::VersionResponse> versionOfRunningHelper() {
        HelperClient client(helperSocket());
        kavrin::XPCRequest request;
        request.set_type(kavrin::VERSION);
        const auto response = client.send(request);
        if (!response || !response->has_version()) {
            return std::nullopt;
        }
        return response->version();
    }

    // The chain's alerts: no web service answers here, so the server menu,
    // which asks for its list at launch, adds its own alert.
    std::vector<AlertCatcher::Caught> chainAlerts() const {
        std::vector<AlertCatcher::Caught> chain;
        for (const AlertCatcher::Caught& alert : alerts->caught()) {
            if (alert.text != QStringLiteral("Unable to fetch server list.")) {
                chain.push_back(alert);
            }
        }
        return chain;
    }

    void expectAlertSaying(const QString& text) {
        ASSERT_EQ(chainAlerts().size(), 1u);
        EXPECT_EQ(chainAlerts().front().text, text);
        EXPECT_TRUE(chainAlerts().front().informativeText.contains(
            QStringLiteral("Quit and reopen Kavrin to try again.")));
        EXPECT_FALSE(view().connectingProgress->isAnimating());
        EXPECT_FALSE(logged("START GETTING STATUS"));
    }

    const Bundle bundle{KAVRIN_APP_EXECUTABLE, kBundleFolders};
    // The application's shared XPC client talks to the relay.
    TestFolder relayFolder;
    SharedInstance<XPCConnection> connection{relaySocket()};
    std::unique_ptr<TestFolder> rootFolder;
    fs::path root;
    pid_t installedPid = -1;
    std::unique_ptr<RecordingRelay> relay;
    std::unique_ptr<AlertCatcher> alerts;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<MainMenu> mainMenu;
    CapturedLog log;
};

using Types = std::vector<kavrin::Type>;

// Runs `atPaint` when the first widget of the process paints, while the
// window's expose is handled.
class FirstPaintWitness : public QObject {
public:
    explicit FirstPaintWitness(std::function<void()> atPaint) : atPaint_(std::move(atPaint)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!painted && event->type() == QEvent::Paint && watched->isWidgetType()) {
            painted = true;
            atPaint_();
        }
        return false;
    }

    bool painted = false;

private:
    std::function<void()> atPaint_;
};

// Quit from the keyboard, with no window manager to offer it: exec() returns 0
// only through quit; the guard ends the loop with 1 when the shortcut does nothing.
TEST(MainMenuTest, CtrlQQuitsTheApplication) {
    AlertCatcher alerts; // the server menu's, as no web service answers here
    const Bundle bundle{KAVRIN_APP_EXECUTABLE, kBundleFolders};
    AppDelegate delegate(bundle, {HelperJobPaths("/nonexistent", kHelperJobFolders),
                                  KAVRIN_INSTALLER, KAVRIN_BUNDLED_HELPER});
    MainMenu mainMenu(delegate);
    mainMenu.window().show();
    QMainWindow& window = mainMenu.window();
    // The menu asks for its list at launch; when no web service answers, its
    // alert comes up. Press once the list is settled and no alert is up, or the
    // key would land on the alert.
    const MenuViewController& menu = *mainMenu.windowController().viewController()->menuController;
    ASSERT_TRUE(QTest::qWaitFor([&window, &alerts, &menu] {
        QApplication::setActiveWindow(&window);
        const bool listSettled = !alerts.caught().empty() || !menu.servers().isEmpty();
        return listSettled && window.isActiveWindow() &&
               QApplication::activeModalWidget() == nullptr;
    }));
    QTimer::singleShot(0, &mainMenu.window(), [&mainMenu] {
        QTest::keyClick(mainMenu.window().windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
}

} // namespace

TEST_F(HelperChainTest, ACurrentOrNewerHelperIsAskedItsVersionAndKept) {
    struct Case {
        const char* helper;
        const char* current;
    };
    for (const Case& c : {Case{KAVRIN_BUNDLED_HELPER, "Current helper version: 1.0"},
                          Case{KAVRIN_HELPER_2_0, "Current helper version: 2.0"}}) {
        SCOPED_TRACE(c.helper);
        cleanUp();
        prepare();
        installBeforehand(c.helper);
        launch();

        EXPECT_EQ(relay->requestTypes(), (Types{kavrin::VERSION, kavrin::PATHES, kavrin::STATUS}));
        EXPECT_EQ(
            log.linesAmong({"Latest helper version: 1.0", c.current, "DISCONNECTED"}),
            (std::vector<std::string>{"Latest helper version: 1.0", c.current, "DISCONNECTED"}));
        EXPECT_FALSE(logged("Service not found, installing it"));
        EXPECT_FALSE(logged("Upgrading helper"));
        EXPECT_EQ(runningHelperPid(), installedPid) << "the helper was installed again";
        EXPECT_TRUE(chainAlerts().empty());
        EXPECT_FALSE(view().connectingProgress->isAnimating());
        EXPECT_TRUE(view().menuButton->isEnabled());
    }
}

TEST_F(HelperChainTest, AnOlderHelperIsReplacedBeforeThePathsGoOut) {
    installBeforehand(KAVRIN_HELPER_0_9);
    launch();

    EXPECT_EQ(log.linesAmong({"Current helper version: 0.9", "Upgrading helper", "DISCONNECTED"}),
              (std::vector<std::string>{"Current helper version: 0.9", "Upgrading helper",
                                        "DISCONNECTED"}));
    const auto requests = relay->requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].type, kavrin::VERSION);
    EXPECT_EQ(requests[1].type, kavrin::PATHES);
    EXPECT_EQ(requests[2].type, kavrin::STATUS);
    EXPECT_EQ(requests[1].connection, requests[2].connection);
    EXPECT_NE(requests[0].connection, requests[1].connection)
        << "the paths went over the connection to the old helper";

    EXPECT_NE(runningHelperPid(), installedPid);
    EXPECT_NE(kill(installedPid, 0), 0) << "the old helper still runs";
    EXPECT_EQ(readFile(jobPaths().installedHelper(kXPCServiceIdentifier)),
              readFile(KAVRIN_BUNDLED_HELPER));
    const auto version = versionOfRunningHelper();
    ASSERT_TRUE(version);
    EXPECT_EQ(version->majorversion(), 1u);
    EXPECT_EQ(version->minorversion(), 0u);
    EXPECT_TRUE(chainAlerts().empty());
}

// The window is on screen before the chain takes its first step, installed
// helper or not, and the chain then runs to the status request.
TEST_F(HelperChainTest, TheWindowPaintsBeforeTheChainStarts) {
    struct Case {
        bool installed;
        Types requests;
    };
    for (const Case& c : {Case{true, {kavrin::VERSION, kavrin::PATHES, kavrin::STATUS}},
                          Case{false, {kavrin::PATHES, kavrin::STATUS}}}) {
        SCOPED_TRACE(c.installed ? "installed helper" : "no helper");
        cleanUp();
        prepare();
        if (c.installed) {
            installBeforehand(KAVRIN_BUNDLED_HELPER);
        }
        bool connectedAtPaint = true;
        bool installingAtPaint = true;
        std::size_t requestsAtPaint = 0;
        FirstPaintWitness witness([&] {
            connectedAtPaint = XPCConnection::sharedConnection().isConnected();
            installingAtPaint = logged("Service not found, installing it");
            requestsAtPaint = relay->requests().size();
        });
        launch();

        ASSERT_TRUE(witness.painted);
        EXPECT_FALSE(connectedAtPaint);
        EXPECT_FALSE(installingAtPaint);
        EXPECT_EQ(requestsAtPaint, 0u);
        EXPECT_EQ(relay->requestTypes(), c.requests);
        EXPECT_EQ(logged("Service not found, installing it"), !c.installed);
        EXPECT_TRUE(logged("DISCONNECTED"));
        EXPECT_TRUE(chainAlerts().empty());
    }
}

TEST_F(HelperChainTest, AMissingHelperIsInstalledAndNotAskedItsVersion) {
    ASSERT_FALSE(copyJobDictionary(kXPCServiceIdentifier, jobPaths()));
    launch();

    EXPECT_TRUE(logged("Service not found, installing it"));
    EXPECT_EQ(relay->requestTypes(), (Types{kavrin::PATHES, kavrin::STATUS}));
    EXPECT_FALSE(logged("Current helper version"));
    const auto job = copyJobDictionary(kXPCServiceIdentifier, jobPaths());
    ASSERT_TRUE(job);
    EXPECT_EQ(readFile(job->program), readFile(KAVRIN_BUNDLED_HELPER));
    EXPECT_TRUE(logged("DISCONNECTED"));
    EXPECT_TRUE(chainAlerts().empty());
    // The installer's wait for the socket is no client the helper refuses.
    const std::string helperLog = readFile(jobPaths().outputFile(kXPCServiceIdentifier));
    EXPECT_NE(helperLog.find("Configuring message event handler"), std::string::npos);
    EXPECT_EQ(helperLog.find("Refused a client"), std::string::npos) << helperLog;
}

TEST_F(HelperChainTest, AFailedInstallationIsLoggedAndShown) {
    // pkexec's statuses for a dismissed prompt and a refused password.
    const fs::path refusals = root / "refusals";
    fs::create_directories(refusals);
    for (const int status : {126, 127}) {
        std::ofstream(refusals / std::to_string(status)) << "#!/bin/sh\nexit " << status << "\n";
        fs::permissions(refusals / std::to_string(status), fs::perms(0755));
    }
    const fs::path unsignedHelper = refusals / "KavrinHelper";
    fs::copy_file(KAVRIN_BUNDLED_HELPER, unsignedHelper);

    struct Case {
        std::string name;
        std::string elevator; // empty: run as root directly
        fs::path helper;
        std::vector<std::string> lines;
        QString why; // in the alert
    };
    const std::vector<Case> cases = {
        {"prompt dismissed",
         (refusals / "126").string(),
         KAVRIN_BUNDLED_HELPER,
         {"Failed to create AuthorizationRef. Error code: 126", "Failed to bless helper: "},
         QStringLiteral("password was not given")},
        {"not authorized",
         (refusals / "127").string(),
         KAVRIN_BUNDLED_HELPER,
         {"Failed to create AuthorizationRef. Error code: 127", "Failed to bless helper: "},
         QStringLiteral("polkit authentication agent")},
        // The real pkexec, with no system bus to reach polkit on.
        {"no system bus",
         "/usr/bin/pkexec",
         KAVRIN_BUNDLED_HELPER,
         {"Failed to create AuthorizationRef. Error code: 127", "Failed to bless helper: "},
         QStringLiteral("(pkexec: \"Error getting authority")},
        {"installer refuses the helper",
         "",
         unsignedHelper,
         {"Failed to bless helper: " + unsignedHelper.string() + " is not signed"},
         QString()},
    };
    const QByteArray systemBus = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HelperInstallation refused = installation();
        refused.bundledHelper = c.helper;
        if (!c.elevator.empty()) {
            refused.administratorRights = [elevator = c.elevator](const auto& command,
                                                                  const auto& passedOn) {
                return runThroughElevator(elevator, command, passedOn);
            };
        }
        if (c.name == "no system bus") {
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent");
        }
        launch(refused);
        if (systemBus.isNull()) {
            qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        } else {
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", systemBus);
        }

        std::vector<std::string> expected = {"Service not found, installing it"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        expected.push_back("Installation failed");
        std::vector<std::string> wanted = expected;
        wanted.push_back("Failed to bless helper: ");
        EXPECT_EQ(log.linesAmong(wanted), expected);
        expectAlertSaying(QStringLiteral("Unable to install the Kavrin helper."));
        if (!c.why.isEmpty() && !chainAlerts().empty()) {
            EXPECT_TRUE(chainAlerts().front().informativeText.contains(c.why))
                << chainAlerts().front().informativeText.toStdString();
        }
        EXPECT_TRUE(relay->requestTypes().empty());
        EXPECT_FALSE(fs::exists(jobPaths().installedHelper(kXPCServiceIdentifier)));
        log.clear();
    }
}

TEST_F(HelperChainTest, AnOlderHelperThatCannotBeReplacedEndsTheChain) {
    installBeforehand(KAVRIN_HELPER_0_9);
    const fs::path unsignedHelper = root / "KavrinHelper";
    fs::copy_file(KAVRIN_BUNDLED_HELPER, unsignedHelper);
    HelperInstallation upgrade = installation();
    upgrade.bundledHelper = unsignedHelper;
    launch(upgrade);

    const std::vector<std::string> expected = {
        "Upgrading helper", "Failed to bless helper: " + unsignedHelper.string() + " is not signed",
        "Upgrading failed"};
    EXPECT_EQ(log.linesAmong(expected), expected);
    EXPECT_EQ(relay->requestTypes(), (Types{kavrin::VERSION}));
    expectAlertSaying(QStringLiteral("Unable to install the Kavrin helper."));
}

// A helper from before clients were greeted takes the connection and waits
// for the Version request, which the application holds back until a greeting
// that never comes. Whether that helper ends the silent connection itself or
// the request reaches its deadline first, it is replaced as an older one is,
// and the chain goes on with the new helper. The old one never gets a byte.
TEST_F(HelperChainTest, AHelperThatNeverGreetsIsReplacedAsAnOlderOneIs) {
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        std::optional<RequestDeadlines> deadlines; // the fixture's when empty
        const char* standInSays; // about the application's connection, when it is sure to
    };
    for (const Case& c : {Case{"the old helper ends the connection", std::nullopt,
                               "Ended a client that sent no message in time"},
                          Case{"the Version request reaches its deadline",
                               RequestDeadlines{3s, 3s, 3s}, nullptr}}) {
        SCOPED_TRACE(c.name);
        cleanUp();
        prepare();
        std::optional<SharedInstance<XPCConnection>> shorter;
        if (c.deadlines) {
            shorter.emplace(relaySocket(), *c.deadlines);
        }
        installBeforehand(KAVRIN_UNGREETING_HELPER);
        launch();

        const std::vector<std::string> expected = {
            "The helper did not greet: it predates this application", "Upgrading helper",
            "DISCONNECTED"};
        EXPECT_EQ(log.linesAmong(expected), expected);
        EXPECT_FALSE(logged("Current helper version"));
        const auto requests = relay->requests();
        ASSERT_EQ(relay->requestTypes(), (Types{kavrin::PATHES, kavrin::STATUS}));
        EXPECT_EQ(requests[0].connection, 1) << "the paths went over the old helper's connection";
        EXPECT_NE(runningHelperPid(), installedPid);
        EXPECT_NE(kill(installedPid, 0), 0) << "the old helper still runs";
        EXPECT_EQ(readFile(jobPaths().installedHelper(kXPCServiceIdentifier)),
                  readFile(KAVRIN_BUNDLED_HELPER));
        EXPECT_TRUE(versionOfRunningHelper());
        EXPECT_TRUE(chainAlerts().empty());
        const std::string helperLog = readFile(jobPaths().outputFile(kXPCServiceIdentifier));
        if (c.standInSays != nullptr) {
            EXPECT_NE(helperLog.find(c.standInSays), std::string::npos) << helperLog;
        }
        EXPECT_EQ(helperLog.find("A client sent a message"), std::string::npos) << helperLog;
        mainMenu.reset();
        delegate.reset();
    }
}

TEST_F(HelperChainTest, PathesAnsweredFailEndTheChainBeforeTheStatus) {
    installBeforehand(KAVRIN_BUNDLED_HELPER);
    relay->answerPathesWithFail();
    launch();

    EXPECT_EQ(relay->requestTypes(), (Types{kavrin::VERSION, kavrin::PATHES}));
    EXPECT_TRUE(logged("Failed to set OpenVPN path"));
    expectAlertSaying(QStringLiteral("The Kavrin helper refused the VPN programs."));
}

// The job is there and its helper, the packaged one, runs, but nothing usable
// is on the service socket: nothing listens, or the connection is taken and
// dropped without a greeting (as the relay here does, with no helper behind
// it, and as the packaged helper does to a client it refuses). The chain ends
// at once; a helper that is the packaged one is not replaced.
TEST_F(HelperChainTest, AHelperThatGivesNoReplyEndsTheChainWithAnAlert) {
    struct Case {
        const char* name;
        bool dropsConnections;
    };
    for (const Case& c : {Case{"nothing listens", false}, Case{"connections dropped", true}}) {
        SCOPED_TRACE(c.name);
        cleanUp();
        prepare();
        installBeforehand(KAVRIN_BUNDLED_HELPER);
        relay.reset();
        if (c.dropsConnections) {
            relay = std::make_unique<RecordingRelay>(relaySocket(), (root / "nowhere").string());
        }
        launch();

        EXPECT_FALSE(logged("Current helper version"));
        EXPECT_FALSE(logged("Upgrading helper"));
        EXPECT_EQ(runningHelperPid(), installedPid);
        expectAlertSaying(QStringLiteral("Unable to reach the Kavrin helper."));
    }
}

namespace {

using namespace std::chrono_literals;
using Misbehaviour = MisbehavingHelper::Misbehaviour;

// A helper that takes the chain's Version, or the Status after it, and never
// answers it (or answers under another message id): the request ends at its
// deadline and the window leaves its busy state as when the helper is lost.
TEST_F(HelperChainTest, AnUnansweredVersionOrStatusEndsTheBusyState) {
    installBeforehand(KAVRIN_BUNDLED_HELPER);
    for (const Misbehaviour misbehaviour :
         {Misbehaviour::NeverAnswers, Misbehaviour::AnswersAnotherMessageId}) {
        for (const kavrin::Type unanswered : {kavrin::VERSION, kavrin::STATUS}) {
            SCOPED_TRACE(testing::Message() << "misbehaviour " << static_cast<int>(misbehaviour)
                                            << ", request " << unanswered);
            MisbehavingHelper helper(misbehaviour, unanswered);
            SharedInstance<XPCConnection> quick(helper.socketPath(),
                                                RequestDeadlines{1500ms, 1500ms, 1500ms});
            launch();
            ASSERT_TRUE(helper.waitForTargetRequest());
            if (unanswered == kavrin::VERSION) {
                expectAlertSaying(QStringLiteral("Unable to reach the Kavrin helper."));
            } else {
                EXPECT_TRUE(logged("END GETTING STATUS: no reply"));
                EXPECT_TRUE(chainAlerts().empty());
                EXPECT_FALSE(view().connectingProgress->isAnimating());
                EXPECT_TRUE(view().menuButton->isEnabled());
            }
            mainMenu.reset();
            delegate.reset();
            log.clear();
        }
    }
}

} // namespace
