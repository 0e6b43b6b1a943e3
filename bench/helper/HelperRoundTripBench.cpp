// Status round trips through the application's XPCConnection to the real
// helper against a bare Unix-socket echo of the same frame sizes, and the
// first reply on a new connection against the same request on an open one,
// in alternating rounds (ratios printed as min/median/max); then the thread
// wake-ups each request costs, and those of the idle helper. The rounds run
// twice: free, and with the bench and the helper pinned to one CPU, where a
// round trip measures the work of both sides rather than how soon another
// CPU takes a woken thread (what decides the free figures on a loaded
// machine). Last, the check a new peer costs the helper when its executable
// is one never seen, on the application itself (FirstCheck.h). Run as root:
//   build/bench/helper/helper_round_trip_bench
#include "App/Source/XPCConnection/XPCConnection.h"
#include "Platform/Lifetime/SharedInstance.h"
#include "Platform/Security/CodeSigning/VerifiedCodeCache.h"
#include "Platform/Xpc/XpcFrame.h"
#include "Platform/Xpc/XpcListener.h"
#include "Shared/Protocol/MessageCodec.h"
#include "bench/helper/FirstCheck.h"
#include "bench/helper/ThreadWakeups.h"
#include "bench/helper/UnixEcho.h"
#include "bench/support/RoundStats.h"
#include "tests/support/helper/HelperProcess.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <cstdio>
#include <future>
#include <sched.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 15;
constexpr int kMessagesPerRound = 300;
constexpr int kNewConnectionsPerRound = 10;

kavrin::XPCRequest statusRequest() {
    kavrin::XPCRequest request;
    request.set_type(kavrin::STATUS);
    return request;
}

std::size_t frameSize(const char* key, const std::string& bytes) {
    XpcDictionary message;
    message.setData(key, bytes);
    return xpcframe::encode(message).size();
}

// `count` Status requests one after the other, each sent from the previous
// one's completion the way the application chains them; seconds per request.
double statusLoop(XPCConnection& connection, int count) {
    const kavrin::XPCRequest request = statusRequest();
    QEventLoop loop;
    int left = count;
    std::function<void()> next;
    next = [&] {
        connection.sendRequest(
            request,
            [&](const kavrin::XPCResponse&) {
                if (--left == 0) {
                    loop.quit();
                } else {
                    next();
                }
            },
            [&] { throw std::runtime_error("Status failed"); });
    };
    const auto start = Clock::now();
    next();
    loop.exec();
    return std::chrono::duration<double>(Clock::now() - start).count() / count;
}

// The same requests on the platform connection with a thread of its own
// (as the tests' clients use it), each reply handed from that thread to this one.
double platformLoop(XpcClientConnection& connection, int count) {
    XpcDictionary message;
    message.setData("request", kavrin::protocol::serialize(statusRequest()));
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        std::promise<bool> replied;
        connection.sendWithReply(message, [&replied](const std::optional<XpcDictionary>& reply) {
            replied.set_value(reply.has_value());
        });
        if (!replied.get_future().get()) {
            throw std::runtime_error("Status failed");
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / count;
}

double echoLoop(UnixEcho& echo, int count) {
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        echo.roundTrip();
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / count;
}

// Seconds from a new connection's creation to its first Status reply.
double firstReply(const std::string& socketPath) {
    const auto start = Clock::now();
    XPCConnection connection(socketPath);
    connection.connect();
    statusLoop(connection, 1);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Rounds {
    std::vector<double> roundTrip;
    std::vector<double> clientUs;
    std::vector<double> echoUs;
    std::vector<double> platformRatio;
    std::vector<double> platformUs;
    std::vector<double> newConnection;
    std::vector<double> openUs;
    std::vector<double> newUs;
};

Rounds measureRounds(const std::string& socketPath, XPCConnection& connection, UnixEcho& echo,
                     XpcClientConnection& platform) {
    Rounds rounds;
    for (int round = 0; round < kRounds; ++round) {
        double client = 0;
        double floor = 0;
        if (round % 2 == 0) {
            client = statusLoop(connection, kMessagesPerRound);
            floor = echoLoop(echo, kMessagesPerRound);
        } else {
            floor = echoLoop(echo, kMessagesPerRound);
            client = statusLoop(connection, kMessagesPerRound);
        }
        rounds.roundTrip.push_back(client / floor);
        const double threaded = platformLoop(platform, kMessagesPerRound);
        rounds.platformRatio.push_back(threaded / floor);
        rounds.platformUs.push_back(threaded * 1e6);
        rounds.clientUs.push_back(client * 1e6);
        rounds.echoUs.push_back(floor * 1e6);

        std::vector<double> fresh;
        std::vector<double> open;
        for (int i = 0; i < kNewConnectionsPerRound; ++i) {
            if ((round + i) % 2 == 0) {
                fresh.push_back(firstReply(socketPath));
                open.push_back(statusLoop(connection, 1));
            } else {
                open.push_back(statusLoop(connection, 1));
                fresh.push_back(firstReply(socketPath));
            }
        }
        rounds.newConnection.push_back(median(fresh) / median(open));
        rounds.newUs.push_back(median(fresh) * 1e6);
        rounds.openUs.push_back(median(open) * 1e6);
    }
    return rounds;
}

void printRounds(const Rounds& rounds) {
    std::printf("Status through XPCConnection %.1f us, Unix echo %.1f us (medians)\n",
                median(rounds.clientUs), median(rounds.echoUs));
    printRatios("Status round trip / Unix echo", rounds.roundTrip);
    std::printf("the same on the platform connection's own thread %.1f us\n",
                median(rounds.platformUs));
    printRatios("platform connection / Unix echo", rounds.platformRatio);
    std::printf("first reply on a new connection %.1f us, on an open one %.1f us (medians)\n",
                median(rounds.newUs), median(rounds.openUs));
    printRatios("new connection / open connection", rounds.newConnection);
}

// Voluntary context switches per request, by side: each is a thread that
// waited and had to be woken.
void printWakeups(pid_t helperPid, XPCConnection& connection, UnixEcho& echo) {
    const ThreadWakeups client(getpid(), ThreadWakeups::Threads::Only, gettid());
    const ThreadWakeups others(getpid(), ThreadWakeups::Threads::AllBut, gettid());
    const ThreadWakeups helper(helperPid);
    statusLoop(connection, kMessagesPerRound);
    std::printf("wake-ups per Status request: application's thread %.2f, helper %.2f, "
                "the bench's other threads (reading the helper's log) %.2f\n",
                client.perEvent(kMessagesPerRound), helper.perEvent(kMessagesPerRound),
                others.perEvent(kMessagesPerRound));
    const ThreadWakeups echoSides(getpid());
    echoLoop(echo, kMessagesPerRound);
    std::printf("wake-ups per echo round trip, both sides: %.2f\n",
                echoSides.perEvent(kMessagesPerRound));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // For the first check of a never-seen application.
    SharedInstance<VerifiedCodeCache> verifiedCode;
    HelperProcess helper;
    if (!helper.start()) {
        std::fprintf(stderr, "the helper did not start\n");
        return 1;
    }
    const double coldFirst = firstReply(helper.socketPath());

    XPCConnection connection(helper.socketPath());
    connection.connect();
    kavrin::XPCResponse sample;
    connection.sendRequest(statusRequest(), [&](const kavrin::XPCResponse& r) { sample = r; });
    statusLoop(connection, 50); // warm, and the sample reply arrives before it ends
    UnixEcho echo(frameSize("request", kavrin::protocol::serialize(statusRequest())),
                  frameSize("response", kavrin::protocol::serialize(sample)));
    echoLoop(echo, 50);
    XpcClientConnection platform(helper.socketPath(), {});
    platform.resume();
    platformLoop(platform, 50);

    std::printf("frames: request %zu bytes, reply %zu bytes; first reply of the run (cold) "
                "%.1f us\n",
                frameSize("request", kavrin::protocol::serialize(statusRequest())),
                frameSize("response", kavrin::protocol::serialize(sample)), coldFirst * 1e6);
    std::printf("-- free\n");
    printRounds(measureRounds(helper.socketPath(), connection, echo, platform));
    printWakeups(helper.pid(), connection, echo);
    const int cpu = sched_getcpu();
    if (!pinProcess(getpid(), cpu) || !pinProcess(helper.pid(), cpu)) {
        std::fprintf(stderr, "cannot pin the bench and the helper to CPU %d\n", cpu);
        return 1;
    }
    std::printf("-- the bench and the helper pinned to CPU %d\n", cpu);
    printRounds(measureRounds(helper.socketPath(), connection, echo, platform));
    // With two clients connected and peer threads waiting for the next one,
    // once the last new connection has ended and its admission bound passed.
    std::this_thread::sleep_for(XpcListener::kAdmissionBound + std::chrono::milliseconds(200));
    const ThreadWakeups idle(helper.pid());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::printf("helper wake-ups in one idle second: %.0f (floor 0)\n", idle.perEvent(1));
    return printFirstCheckOfTheApplication() ? 0 : 1;
}
