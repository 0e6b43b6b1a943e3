// A latency pass over 50 ICMP test hosts with known delays, one host at a
// time with one echo client each, against what a user would otherwise do:
// `ping -c 1 -W 1` of iputils for each host in turn. Prints the per-host
// overhead of both, (pass time - sum of the delays) / 50, their ratio (goal
// at most 0.5), and the median |our round trip - iputils' round trip|
// (goal at most 0.3 ms). Runs as root, inside fresh test hosts.
#include "Platform/Icmp/IcmpEchoClient.h"
#include "tests/support/icmp/EchoEventLog.h"
#include "tests/support/icmp/IcmpTestHosts.h"

#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kHosts = 50;

using Clock = std::chrono::steady_clock;

double delayOf(int host) {
    return 1.0 + host % 10;
}

// Our round trip to `address` in ms, or NAN.
double ourRoundTrip(const std::string& address) {
    EchoEventLog log;
    IcmpEchoClient client(address);
    client.setReceiver(&log);
    client.setReplyTimeout(std::chrono::milliseconds(1000));
    bool ready = false;
    bool failed = false;
    client.setUp([&](bool success, const std::string&) { (success ? ready : failed) = true; });
    runUntil([&] { return ready || failed; });
    if (!ready) {
        return NAN;
    }
    client.sendEchoRequest();
    runUntil([&] { return log.events.size() >= 2; });
    return log.events.size() >= 2 && log.events[1].kind == "reply"
               ? log.events[1].summary.roundTripSeconds * 1000.0
               : NAN;
}

double iputilsRoundTrip(const std::string& address) {
    QProcess ping;
    ping.start("ping", {"-c", "1", "-W", "1", QString::fromStdString(address)});
    ping.waitForFinished(5000);
    const auto match = QRegularExpression("time=([0-9.]+) ms")
                           .match(QString::fromUtf8(ping.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toDouble() : NAN;
}

template <typename Measure>
double passOverheadMs(Measure measure, std::vector<double>& roundTrips) {
    const auto start = Clock::now();
    for (int host = 1; host <= kHosts; ++host) {
        roundTrips.push_back(measure(IcmpTestHosts::address(host)));
    }
    const double passMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    double delays = 0;
    for (int host = 1; host <= kHosts; ++host) {
        delays += delayOf(host);
    }
    return (passMs - delays) / kHosts;
}

} // namespace

int main(int argc, char** argv) {
    if (const auto status = IcmpTestHosts::runInsideTestHosts(argc, argv)) {
        return *status;
    }
    QCoreApplication application(argc, argv);
    auto* hosts = IcmpTestHosts::current();
    if (hosts == nullptr) {
        std::fprintf(stderr, "the ICMP test hosts need root\n");
        return 1;
    }
    hosts->setPingGroupRange(IcmpTestHosts::kEveryGroup);
    for (int host = 1; host <= kHosts; ++host) {
        hosts->answer(IcmpTestHosts::address(host), "delay " + std::to_string(delayOf(host)));
    }
    std::vector<double> ours;
    std::vector<double> theirs;
    const double ourOverhead = passOverheadMs(ourRoundTrip, ours);
    const double theirOverhead = passOverheadMs(iputilsRoundTrip, theirs);
    std::vector<double> differences;
    for (int i = 0; i < kHosts; ++i) {
        if (!std::isnan(ours[i]) && !std::isnan(theirs[i])) {
            differences.push_back(std::fabs(ours[i] - theirs[i]));
        }
    }
    std::sort(differences.begin(), differences.end());
    const double median = differences.empty() ? NAN : differences[differences.size() / 2];
    std::printf("per-host overhead: echo client %.3f ms, ping -c 1 -W 1 %.3f ms\n", ourOverhead,
                theirOverhead);
    std::printf("overhead ratio (goal <= 0.5): %.3f\n", ourOverhead / theirOverhead);
    std::printf(
        "median |round trip - iputils round trip| over %zu hosts (goal <= 0.3 ms): %.3f ms\n",
        differences.size(), median);
    return 0;
}
