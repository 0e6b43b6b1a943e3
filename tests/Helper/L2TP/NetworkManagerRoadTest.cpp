/*
 * Runs the connection manager's L2TP road against a private D-Bus daemon and a fake NetworkManager
 * process. SetUp starts the bus and keeps its address, which both the fake and the backend are
 * then given, so startFake and makeManager depend on it. The fake prints the calls it receives as
 * lines of JSON, and the tests read them back from its output to check what the backend asked for
 * and in what order. The files that the backend, the preferences and the keychain use sit in one
 * temporary folder per test.
 */
#include "Helper/VPNConnectionManager/L2TPConnection.h"

#include "Helper/VPNConnectionManager/VPNConnectionManager.h"
#include "Platform/Lifetime/SharedInstance.h"
#include "Platform/Process/ChildProcess.h"
#include "Platform/SystemConfiguration/NetworkManager/NetworkManagerBackend.h"
#include "Platform/SystemConfiguration/NetworkManager/NetworkManagerSettings.h"
#include "Platform/SystemConfiguration/NetworkManager/QtEventThread.h"
#include "TunnelSecrets.h"
#include "tests/Helper/L2TP/L2TPTestSupport.h"
#include "tests/support/log/CapturedLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

kavrin::Server makeServer() {
    return makeL2TPServer("alice", "wonderland");
}

class NetworkManagerRoadTest : public testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(root);
        fs::create_directories(root / "plugins");
        fs::create_directories(root / "no-plugins");
        // One folder has the plug-in's name file and the other stays empty, so a test chooses
        // whether the plug-in is found by the folder it passes to makeManager.
        std::ofstream(root / "plugins" / "nm-l2tp-service.name") << "[VPN Connection]\n";
        std::string error;
        ASSERT_TRUE(bus.launch(error)) << error;
        // The address is complete once its newline has arrived; cutting the output sooner could
        // yield half an address.
        ASSERT_EQ(bus.waitForOutput("\n", std::chrono::seconds(30)), ChildProcess::Outcome::Found);
        address = bus.output().substr(0, bus.output().find('\n'));
    }
    void TearDown() override {
        // The manager must go while the bus, the fake and the Qt thread still run. Left to the
        // destructors, it would also outlive the log capture, which is declared after it and so
        // destroyed before it.
        manager.reset();
        fs::remove_all(root);
    }

    // `outcome` is handed to the fake as its second argument and picks how it plays an activation:
    // the tests use "connect" and "login-failure". Returning after "ready" keeps a Connect from
    // reaching the bus before the fake does.
    void startFake(const std::string& outcome) {
        fake = std::make_unique<ChildProcess>(KAVRIN_FAKE_NETWORKMANAGER,
                                              std::vector<std::string>{address, outcome}, "/");
        std::string error;
        ASSERT_TRUE(fake->launch(error)) << error;
        ASSERT_EQ(fake->waitForOutput("ready\n", std::chrono::seconds(30)),
                  ChildProcess::Outcome::Found);
    }

    // Points the backend at the test's bus and at files under `root`, so no system secrets are
    // touched. If a manager already exists, the new one is fully built before the assignment
    // destroys the old one.
    void makeManager(const fs::path& pluginDirectory) {
        auto backend = std::make_shared<NetworkManagerBackend>(
            Keychain((root / "System.keychain").string()),
            NetworkManagerBackend::Options{address,
                                           {pluginDirectory.string()},
                                           {(root / "ipsec.nm-l2tp.secrets").string(),
                                            (root / "ipsec.secrets").string(), root.string()}});
        VPNRoads roads;
        roads.l2tp = std::make_unique<L2TPConnection>(
            L2TPConnection::Environment{{(root / "preferences.json").string(), backend},
                                        (root / "System.keychain").string(),
                                        20s,
                                        20s});
        manager = std::make_unique<VPNConnectionManager>(std::move(roads));
    }

    // The calls the fake has answered, in order.
    std::vector<nlohmann::json> calls(const std::string& member) const {
        std::vector<nlohmann::json> found;
        std::istringstream lines(fake->output());
        for (std::string line; std::getline(lines, line);) {
            if (line != "ready") {
                const nlohmann::json call = nlohmann::json::parse(line);
                if (call["member"] == member) {
                    found.push_back(call);
                }
            }
        }
        return found;
    }

    // The calls of `member`, once at least `count` of them have been read from
    // the fake: it prints each call before answering it, but its output reaches
    // the test through a pipe and a reader thread of its own.
    std::vector<nlohmann::json> waitForCalls(const std::string& member, std::size_t count) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto found = calls(member);
        // On a timeout this returns what has come so far instead of failing, so callers have to
        // check the size themselves.
        while (found.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            found = calls(member);
        }
        return found;
    }

    // The process id and the test's name keep test processes running side by side out of each
    // other's folders.
    const fs::path root =
        fs::temp_directory_path() / ("l2tp-nm-" + std::to_string(getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // With --nofork the daemon stays the child process that was launched, so it can be ended
    // through this object; --print-address makes it write the address that SetUp reads.
    ChildProcess bus{"/usr/bin/dbus-daemon", {"--session", "--nofork", "--print-address"}, "/"};
    std::string address;
    std::unique_ptr<ChildProcess> fake;
    // The backend's Qt thread, as the helper's main() owns it: outlives the manager.
    SharedInstance<QtEventThread> qtEvents;
    std::unique_ptr<VPNConnectionManager> manager;
    CapturedLog log;
};

TEST_F(NetworkManagerRoadTest, ServiceBecomesOneUnsavedConnectionThatStartAndStopDrive) {
    startFake("connect");
    makeManager(root / "plugins");
    ASSERT_TRUE(manager->connectToServer(makeServer()));
    EXPECT_EQ(manager->extStatus(), kavrin::Success);

    const auto added = waitForCalls("AddConnectionUnsaved", 1);
    ASSERT_EQ(added.size(), 1u);
    // A reference into `added`, used again after the second Connect, so `added` must stay alive
    // and unchanged until then.
    const nlohmann::json& settings = added[0]["settings"];
    EXPECT_EQ(settings["connection"]["id"], "Kavrin");
    EXPECT_EQ(settings["connection"]["type"], "vpn");
    EXPECT_EQ(settings["vpn"]["service-type"], "org.freedesktop.NetworkManager.l2tp");
    EXPECT_EQ(settings["vpn"]["data"]["gateway"], "de.vpn.example");
    EXPECT_EQ(settings["vpn"]["data"]["user"], "alice");
    EXPECT_EQ(settings["vpn"]["data"]["ipsec-enabled"], "yes");
    EXPECT_EQ(settings["vpn"]["secrets"]["password"], "wonderland");
    EXPECT_EQ(settings["vpn"]["secrets"]["ipsec-psk"], kL2TPSharedSecret);
    EXPECT_EQ(settings["connection"]["permissions"], nlohmann::json::array({"user:root:"}));
    const auto activated = waitForCalls("ActivateConnection", 1);
    ASSERT_EQ(activated.size(), 1u);
    const std::string path = "/org/freedesktop/NetworkManager/Settings/1";
    EXPECT_EQ(activated[0]["connection"], path);
    // The profile holds the secrets: it lives while the connection does.
    EXPECT_TRUE(calls("Delete").empty());

    ASSERT_TRUE(manager->disconnect());
    const auto deactivated = waitForCalls("DeactivateConnection", 1);
    ASSERT_EQ(deactivated.size(), 1u);
    EXPECT_EQ(deactivated[0]["active"], "/org/freedesktop/NetworkManager/ActiveConnection/1");
    const auto deleted = waitForCalls("Delete", 1);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0]["path"], path);

    // The next Connect hands NetworkManager a new profile of the same name.
    ASSERT_TRUE(manager->connectToServer(makeServer()));
    // The output still holds the first Connect's call, so the second one is complete at a count of
    // 2 and sits at index 1.
    const auto added2 = waitForCalls("AddConnectionUnsaved", 2);
    ASSERT_EQ(added2.size(), 2u);
    // The UUID stays the same from one profile to the next although the path moves from Settings/1
    // to Settings/2.
    EXPECT_EQ(added2[1]["settings"]["connection"]["uuid"], settings["connection"]["uuid"]);
    EXPECT_EQ(waitForCalls("ActivateConnection", 2).back()["connection"],
              "/org/freedesktop/NetworkManager/Settings/2");
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(kL2TPSharedSecret), std::string::npos) << line;
    }
    ASSERT_TRUE(manager->disconnect());
}

// What the L2TP plug-in leaves after a failed attempt, in the test's folder.
TEST_F(NetworkManagerRoadTest, LoginFailureAnswersAuthFailedAndLeavesNothing) {
    const std::string administratorsSecrets = "# the administrator's\n: PSK \"other\"\n";
    // The administrator's text ends in a newline; two more newlines and the include line follow
    // it. The cleanup has to take away exactly that tail.
    std::ofstream(root / "ipsec.secrets")
        << administratorsSecrets << "\n\ninclude ipsec.d/ipsec.nm-l2tp.secrets\n";
    std::ofstream(root / "ipsec.nm-l2tp.secrets") << ": PSK 0sMTIzNDU2Nzg5\n";
    startFake("login-failure");
    makeManager(root / "plugins");
    // The run folder's name is built from the connection's UUID, so it has to be derived here as
    // the backend derives it, or the cleanup would look for another folder.
    const fs::path runFolder =
        root / ("nm-l2tp-" + NetworkManagerSettings::connectionUuid("Kavrin").toStdString());
    fs::create_directories(runFolder);

    EXPECT_FALSE(manager->connectToServer(makeServer()));
    EXPECT_EQ(manager->extStatus(), kavrin::AuthFailed);
    EXPECT_FALSE(manager->connectedServer());
    EXPECT_TRUE(log.has("NetworkManager ended the VPN connection: reason 10 (invalid secrets)"));
    EXPECT_EQ(waitForCalls("Delete", 1).size(), 1u);
    EXPECT_FALSE(fs::exists(root / "ipsec.nm-l2tp.secrets"));
    EXPECT_FALSE(fs::exists(runFolder));
    std::ifstream secrets(root / "ipsec.secrets");
    // Compares the whole file, so a blank line left over from before the include would fail as
    // well as a lost line of the administrator's.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(secrets), {}), administratorsSecrets);
}

TEST_F(NetworkManagerRoadTest, MissingNetworkManagerOrPluginFailsTheStartWithItsReason) {
    // The order of the rows matters: the first needs a bus without NetworkManager, and the fake
    // started for the second keeps running until the end of the test.
    const struct {
        bool networkManagerRuns;
        const char* pluginDirectory;
        std::string line;
    } cases[] = {
        {false, "plugins", "VPN connection not started: NetworkManager is not running"},
        {true, "no-plugins",
         "VPN connection not started: NetworkManager's L2TP plug-in is not installed (package "
         "network-manager-l2tp)"},
    };
    for (const auto& c : cases) {
        if (c.networkManagerRuns && !fake) {
            startFake("connect");
        }
        makeManager(root / c.pluginDirectory);
        // Drops the lines of the previous row and of building the manager, so the reason found
        // below comes from this Connect.
        log.clear();
        EXPECT_FALSE(manager->connectToServer(makeServer()));
        EXPECT_EQ(manager->extStatus(), kavrin::OtherFailed);
        EXPECT_TRUE(log.has("Status invalid. It's NOT OK"));
        EXPECT_TRUE(log.has(c.line)) << c.line;
    }
    // Can be asked because the second row started the fake; it shows that a missing plug-in is
    // noticed before anything is activated.
    EXPECT_TRUE(calls("ActivateConnection").empty());
}

} // namespace
