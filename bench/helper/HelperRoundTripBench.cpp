// Status round trips through the application's XPCConnection to the real
// helper against a bare Unix-socket echo of the same frame sizes, and the
// first reply on a new connection against the same request on an open one,
// in alternating rounds (ratios printed as min/median/max). Run as root:
//   build/bench/helper/helper_round_trip_bench
#include "App/Source/XPCConnection/XPCConnection.h"
#include "Platform/Xpc/XpcFrame.h"
#include "Shared/Protocol/MessageCodec.h"
#include "bench/helper/RoundStats.h"
#include "bench/helper/UnixEcho.h"
#include "tests/support/helper/HelperProcess.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <cstdio>
#include <future>
#include <stdexcept>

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

// The same requests on the platform connection alone, replies taken on its
// own thread: what the helper and the socket cost without the application's hop.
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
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

    std::vector<double> roundTrip;
    std::vector<double> helperUs;
    std::vector<double> echoUs;
    std::vector<double> platformRatio;
    std::vector<double> platformUs;
    std::vector<double> newConnection;
    std::vector<double> openUs;
    std::vector<double> newUs;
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
        roundTrip.push_back(client / floor);
        const double direct = platformLoop(platform, kMessagesPerRound);
        platformRatio.push_back(direct / floor);
        platformUs.push_back(direct * 1e6);
        helperUs.push_back(client * 1e6);
        echoUs.push_back(floor * 1e6);

        std::vector<double> fresh;
        std::vector<double> open;
        for (int i = 0; i < kNewConnectionsPerRound; ++i) {
            if ((round + i) % 2 == 0) {
                fresh.push_back(firstReply(helper.socketPath()));
                open.push_back(statusLoop(connection, 1));
            } else {
                open.push_back(statusLoop(connection, 1));
                fresh.push_back(firstReply(helper.socketPath()));
            }
        }
        newConnection.push_back(median(fresh) / median(open));
        newUs.push_back(median(fresh) * 1e6);
        openUs.push_back(median(open) * 1e6);
    }
    std::printf("frames: request %zu bytes, reply %zu bytes\n",
                frameSize("request", kavrin::protocol::serialize(statusRequest())),
                frameSize("response", kavrin::protocol::serialize(sample)));
    std::printf("Status through XPCConnection %.1f us, Unix echo %.1f us (medians)\n",
                median(helperUs), median(echoUs));
    printRatios("Status round trip / Unix echo", roundTrip);
    std::printf("the same on the platform connection without the main-thread hop %.1f us\n",
                median(platformUs));
    printRatios("platform connection / Unix echo", platformRatio);
    std::printf("first reply on a new connection %.1f us (first of the run, cold: %.1f us), "
                "on an open one %.1f us (medians)\n",
                median(newUs), coldFirst * 1e6, median(openUs));
    printRatios("new connection / open connection", newConnection);
    return 0;
}
