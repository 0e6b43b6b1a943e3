// The L2TP road through the real helper against the real NetworkManager and
// its L2TP plug-in (strongSwan, xl2tpd), each test in namespaces of its own.
// No L2TP server answers here, so every attempt fails; what is checked is the
// reply, the reason the helper logs, and that nothing of the attempt is left.
#include "Platform/Process/ChildProcess.h"
#include "Platform/SystemConfiguration/NetworkManager/NetworkManagerSettings.h"
#include "tests/Helper/L2TP/L2TPTestSupport.h"
#include "tests/support/helper/HelperProcess.h"
#include "tests/support/networkmanager/NetworkManagerInNamespace.h"
#include "tests/support/openvpn/SignedHelperClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A gateway behind the source connection's gateway, which swallows every packet.
constexpr const char* kSilentPeer = "192.0.2.1";
constexpr const char* kStartFailed =
    "NetworkManager ended the VPN connection: reason 8 (the VPN service failed to start)";
constexpr const char* kPluginExited =
    "NetworkManager ended the VPN connection: reason 4 (the VPN service stopped unexpectedly)";

std::string fileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class RealNetworkManager {
public:
    explicit RealNetworkManager(bool withSource) : networkManager(withSource) {
        std::string error;
        if (!networkManager.start(error)) {
            throw std::runtime_error(error);
        }
        helper.setCommandPrefix(networkManager.enterPrefix());
        helper.setEnvironment("DBUS_SYSTEM_BUS_ADDRESS", networkManager.busAddress());
        if (!helper.start()) {
            throw std::runtime_error("the helper did not start in NetworkManager's namespaces");
        }
    }

    std::optional<kavrin::XPCResponse> connect(const std::string& gateway) {
        kavrin::Server server = makeL2TPServer("alice", "wonderland");
        server.set_dns(gateway);
        auto reply = SignedHelperClient(helper.socketPath()).connect(server);
        ++clientsGone_;
        waitForClientsGone();
        return reply;
    }

    // The reply can come before the helper's log lines are read from its
    // pipe; each client's lines come before the helper notes its leaving.
    void waitForClientsGone() {
        EXPECT_TRUE(helper.waitForLines("Invalid XPC connection", clientsGone_));
    }

    // Nothing of an attempt may stay: NetworkManager's profile (with the
    // password and key in clear), the plug-in's secrets file, its line in the
    // IPsec secrets and its run folder.
    void expectNothingLeft() const {
        EXPECT_FALSE(fs::exists(
            networkManager.run("NetworkManager/system-connections/Kavrin.nmconnection")));
        EXPECT_FALSE(fs::exists(networkManager.etc("ipsec.d/ipsec.nm-l2tp.secrets")));
        if (fs::exists(networkManager.etc("ipsec.secrets"))) {
            EXPECT_EQ(fileText(networkManager.etc("ipsec.secrets")),
                      fileText("/etc/ipsec.secrets"));
        }
        const std::string uuid = NetworkManagerSettings::connectionUuid("Kavrin").toStdString();
        EXPECT_FALSE(fs::exists(networkManager.run("nm-l2tp-" + uuid)));
    }

    static void expectOtherFailed(const std::optional<kavrin::XPCResponse>& reply) {
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->connect().status(), kavrin::FAIL);
        EXPECT_EQ(reply->connect().extstatus(), kavrin::OtherFailed);
    }

    // A Disconnect from another client while a Connect waits: it answers Ok,
    // and the Connect fails.
    void disconnectDuring(std::future<std::optional<kavrin::XPCResponse>>& connecting) {
        const auto disconnected =
            SignedHelperClient(helper.socketPath()).ofType(kavrin::DISCONNECT);
        ++clientsGone_;
        ASSERT_TRUE(disconnected);
        EXPECT_EQ(disconnected->disconnect().status(), kavrin::OK);
        expectOtherFailed(connecting.get());
        waitForClientsGone();
    }

    // The names of the profiles that NetworkManager shows the user `uid`.
    std::string profilesSeenBy(uid_t uid) const {
        const std::string id = std::to_string(uid);
        ChildProcess nmcli("/usr/bin/env",
                           {"DBUS_SYSTEM_BUS_ADDRESS=" + networkManager.busAddress(),
                            "/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups",
                            "/usr/bin/nmcli", "-t", "-f", "NAME", "connection", "show"},
                           "/");
        std::string error;
        if (!nmcli.launch(error) || nmcli.waitForOutput("\x01", std::chrono::seconds(30)) !=
                                        ChildProcess::Outcome::Exited) {
            return "nmcli did not run: " + error;
        }
        return nmcli.output();
    }

    // Once the plug-in has gone, nothing it might still write can come.
    void expectNothingLeftOnceThePluginEnded(std::size_t fromLine) {
        ASSERT_TRUE(helper.waitForLine("NetworkManager's L2TP plug-in has ended", fromLine));
        expectNothingLeft();
    }

    NetworkManagerInNamespace networkManager;
    // Its folders under /tmp: NetworkManager's namespaces have a /run of their own.
    HelperProcess helper{KAVRIN_HELPER_EXECUTABLE, std::filesystem::temp_directory_path()};

private:
    // Clients that have had their reply; a Connect may run beside a Disconnect.
    std::atomic<std::size_t> clientsGone_{0};
};

struct FailingAttempt {
    const char* name;
    std::string gateway;
    bool withSource;
    // The reason the helper logs; for some failures NetworkManager reports
    // either the plug-in's failure or its exit, whichever it hears first.
    std::vector<std::string> loggedReasons;
    // The plug-in got as far as writing its files.
    bool pluginRan;
};

void PrintTo(const FailingAttempt& row, std::ostream* out) {
    *out << row.name;
}

class FailingAttemptTest : public testing::TestWithParam<FailingAttempt> {};

TEST_P(FailingAttemptTest, AnswersOtherFailedLogsTheReasonAndLeavesNothing) {
    const FailingAttempt& row = GetParam();
    RealNetworkManager world(row.withSource);
    RealNetworkManager::expectOtherFailed(world.connect(row.gateway));
    std::size_t reasons = 0;
    for (const std::string& reason : row.loggedReasons) {
        reasons += world.helper.countLines(reason);
    }
    EXPECT_EQ(reasons, 1u) << testing::PrintToString(world.helper.lines());
    world.expectNothingLeft();
    if (row.pluginRan) {
        EXPECT_EQ(world.helper.countLines("Removed the L2TP plug-in's secrets file"), 1u);
        world.expectNothingLeftOnceThePluginEnded(0);
    }
    for (const std::string& line : world.helper.lines()) {
        EXPECT_EQ(line.find("wonderland"), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    RealNetworkManager, FailingAttemptTest,
    testing::Values(
        FailingAttempt{"InvalidGateway",
                       "de_vpn.example",
                       true,
                       {"the server's dns is not a value the L2TP plug-in takes"},
                       false},
        FailingAttempt{
            "NoSourceConnection",
            kSilentPeer,
            false,
            {"VPN connection not started: NetworkManager: Could not find source connection."},
            false},
        FailingAttempt{
            "UnresolvableName", "nowhere.invalid", true, {kStartFailed, kPluginExited}, false},
        FailingAttempt{"SilentIkePeer", kSilentPeer, true, {kStartFailed}, true}),
    [](const testing::TestParamInfo<FailingAttempt>& info) { return info.param.name; });

TEST(RealNetworkManagerTest, DisconnectDuringActivationDeactivatesIt) {
    RealNetworkManager world(true);
    auto connected = std::async(std::launch::async, [&] { return world.connect(kSilentPeer); });
    // The plug-in writes its secrets when it starts IPsec: activation is under way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(world.networkManager.etc("ipsec.d/ipsec.nm-l2tp.secrets")) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(fs::exists(world.networkManager.etc("ipsec.d/ipsec.nm-l2tp.secrets")));
    // The profile names the gateway and the user: other users do not see it.
    EXPECT_NE(world.profilesSeenBy(0).find("Kavrin\n"), std::string::npos);
    const std::string seenByNobody = world.profilesSeenBy(65534);
    EXPECT_NE(seenByNobody.find("source\n"), std::string::npos) << seenByNobody;
    EXPECT_EQ(seenByNobody.find("Kavrin"), std::string::npos) << seenByNobody;

    world.disconnectDuring(connected);
    EXPECT_EQ(world.helper.countLines("NetworkManager ended the VPN connection: reason 2 "
                                      "(disconnected by the user)"),
              1u);
    // Before the silent peer's 10 seconds: it was the Disconnect that ended it.
    EXPECT_EQ(world.helper.countLines("reason 8"), 0u);
    world.expectNothingLeft();
    world.expectNothingLeftOnceThePluginEnded(0);
}

TEST(RealNetworkManagerTest, ConnectRightAfterAnotherWaitsForThePluginToEnd) {
    RealNetworkManager world(true);
    const auto first = world.connect(kSilentPeer);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->connect().extstatus(), kavrin::OtherFailed);
    const std::size_t mark = world.helper.lineCount();

    // The first attempt's plug-in is still winding down.
    RealNetworkManager::expectOtherFailed(world.connect(kSilentPeer));
    EXPECT_EQ(world.helper.countLines(
                  "Waiting for NetworkManager's L2TP plug-in to end its earlier connection", mark),
              1u);
    // It reached the peer as the first did, instead of NetworkManager's
    // "no valid secrets" from the plug-in on its way out.
    EXPECT_EQ(world.helper.countLines("reason 8 (the VPN service failed to start)", mark), 1u)
        << testing::PrintToString(world.helper.lines());
    EXPECT_EQ(world.helper.countLines("reason 9"), 0u);
    world.expectNothingLeft();
}

TEST(RealNetworkManagerTest, DisconnectWhileWaitingForThePluginStartsNothing) {
    RealNetworkManager world(true);
    ASSERT_TRUE(world.connect(kSilentPeer));
    const std::size_t mark = world.helper.lineCount();
    auto second = std::async(std::launch::async, [&] { return world.connect(kSilentPeer); });
    ASSERT_TRUE(world.helper.waitForLine(
        "Waiting for NetworkManager's L2TP plug-in to end its earlier connection", mark));

    world.disconnectDuring(second);
    EXPECT_EQ(
        world.helper.countLines("VPN connection stopped before NetworkManager started it", mark),
        1u);
    // The plug-in's leaving the bus no longer starts the attempt.
    world.expectNothingLeftOnceThePluginEnded(mark);
    EXPECT_EQ(world.helper.countLines("NetworkManager ended the VPN connection", mark), 0u);
}

} // namespace
