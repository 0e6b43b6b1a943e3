// Time from a Connect request to its reply through the helper, against the
// same openvpn command run by hand until "Initialization Sequence Completed",
// alternately in one run against the test OpenVPN server. Needs root.
#include "Helper/VPNConnectionManager/Config/OpenVPNConfigUtils.h"
#include "Platform/Process/ChildProcess.h"
#include "tests/support/helper/HelperProcess.h"
#include "tests/support/openvpn/OpenVPNTestServer.h"
#include "tests/support/openvpn/SignedHelperClient.h"
#include "tests/support/openvpn/TrustedOvpnResources.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sched.h>
#include <stdexcept>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// This process inside a network namespace while it lives, back in its own
// afterwards (the server's clean-up ends every process left in the namespace).
class NamespaceVisit {
public:
    explicit NamespaceVisit(const std::string& name) : home_(open("/proc/self/ns/net", O_RDONLY)) {
        const int ns = open(("/run/netns/" + name).c_str(), O_RDONLY);
        const bool entered = home_ >= 0 && ns >= 0 && setns(ns, CLONE_NEWNET) == 0;
        close(ns);
        if (!entered) {
            throw std::runtime_error("cannot enter network namespace " + name);
        }
    }
    ~NamespaceVisit() {
        setns(home_, CLONE_NEWNET);
        close(home_);
    }
    NamespaceVisit(const NamespaceVisit&) = delete;
    NamespaceVisit& operator=(const NamespaceVisit&) = delete;

private:
    const int home_;
};

// The server, and this process in its client namespace, so that the helper and
// the openvpn run by hand both start from there.
struct Environment {
    Environment() : visit(server.clientNamespace()) {
        if (!helper.start()) {
            throw std::runtime_error("the helper did not start");
        }
        client = std::make_unique<SignedHelperClient>(helper.socketPath());
        client->pathes(resources.program());
    }

    TrustedOvpnResources resources;
    OpenVPNTestServer server;
    NamespaceVisit visit;
    HelperProcess helper;
    std::unique_ptr<SignedHelperClient> client;
};

double helperConnectSeconds(SignedHelperClient& client, const kavrin::Server& server) {
    const auto start = Clock::now();
    const auto reply = client.connect(server);
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    if (!reply || reply->connect().status() != kavrin::OK) {
        throw std::runtime_error("Connect through the helper failed");
    }
    client.ofType(kavrin::DISCONNECT);
    return elapsed.count();
}

struct ByHand {
    double openvpnSeconds = 0;   // from the start of openvpn
    double withFilesSeconds = 0; // from writing its two files the helper's way
};

// The helper's own command line and working files, without the helper.
ByHand byHand(OpenVPNConfigUtils& files, const std::string& folder, const kavrin::Server& server) {
    const auto start = Clock::now();
    const auto config = files.writeServerConfigs(server);
    const std::string options = " -d -f -m -w -ptADGNWradsgnw";
    ChildProcess openvpn(folder + "/openvpn",
                         {"--config", config.value_or(""), "--cd",
                          files.appSupportDir().value_or(""), "--up",
                          "\"" + folder + "/client.up.sh\"" + options, "--down",
                          "\"" + folder + "/client.down.sh\"" + options},
                         folder);
    const auto launched = Clock::now();
    std::string error;
    if (!openvpn.launch(error) ||
        openvpn.waitForOutput("Initialization Sequence Completed", std::chrono::seconds(60)) !=
            ChildProcess::Outcome::Found) {
        throw std::runtime_error("openvpn by hand did not come up: " + error);
    }
    const auto up = Clock::now();
    openvpn.terminate();
    files.removeConfigs();
    return {std::chrono::duration<double>(up - launched).count(),
            std::chrono::duration<double>(up - start).count()};
}

void ConnectThroughHelperVsByHand(benchmark::State& state, kavrin::Protocol protocol) {
    static Environment environment;
    const auto dir =
        std::filesystem::temp_directory_path() / ("kavrin-ovpn-bench-" + std::to_string(getpid()));
    OpenVPNConfigUtils files(dir.string());
    const kavrin::Server server = OpenVPNTestServer::server(protocol);
    double helperTotal = 0;
    ByHand byHandTotal;
    bool helperFirst = true;
    for (auto _ : state) {
        // Alternate the order so neither side always finds a warmer server.
        ByHand manual;
        double helper = 0;
        if (helperFirst) {
            helper = helperConnectSeconds(*environment.client, server);
            manual = byHand(files, environment.resources.folder(), server);
        } else {
            manual = byHand(files, environment.resources.folder(), server);
            helper = helperConnectSeconds(*environment.client, server);
        }
        helperFirst = !helperFirst;
        helperTotal += helper;
        byHandTotal.openvpnSeconds += manual.openvpnSeconds;
        byHandTotal.withFilesSeconds += manual.withFilesSeconds;
        state.SetIterationTime(helper);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["helper_ms"] = 1000 * helperTotal / iterations;
    state.counters["by_hand_ms"] = 1000 * byHandTotal.openvpnSeconds / iterations;
    state.counters["ratio"] = helperTotal / byHandTotal.openvpnSeconds;
    state.counters["files_by_hand_ms"] = 1000 * byHandTotal.withFilesSeconds / iterations;
    state.counters["ratio_files"] = helperTotal / byHandTotal.withFilesSeconds;
    std::filesystem::remove_all(dir);
}

BENCHMARK_CAPTURE(ConnectThroughHelperVsByHand, udp, kavrin::UDP)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK_CAPTURE(ConnectThroughHelperVsByHand, tcp, kavrin::TCP)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

} // namespace

BENCHMARK_MAIN();
