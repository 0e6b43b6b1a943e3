// The helper under a flood, as figures against its own idle state:
// - Status requests served on new connections while another user holds 500
//   idle connections, against the same requests with none held;
// - the helper's resident memory while 300 connections of this (signed)
//   process each hold a frame one byte short of the 1 MiB maximum, and after
//   they have left, against its memory before;
// - Status requests on new connections while processes of another user
//   connect and close as fast as they can (the listen backlog stays full):
//   how many connects the helper takes a second, and how many requests are
//   answered with one try to connect and with the application's retries.
// Run as root: build/bench/helper/helper_flood_bench [connect-close]
#include "App/Source/XPCConnection/HelperSocketConnect.h"
#include "Platform/Xpc/XpcClientConnection.h"
#include "Platform/Xpc/XpcFrame.h"
#include "Platform/Xpc/XpcSocketIO.h"
#include "Shared/Protocol/MessageCodec.h"
#include "bench/support/RoundStats.h"
#include "tests/support/helper/HelperProcess.h"
#include "tests/support/helper/RawClient.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kIdleConnections = 500;
constexpr int kFramePeers = 300;
constexpr int kRequests = 25;
constexpr uid_t kOtherUser = 65534;
constexpr int kFlooders = 8;

long statusField(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

long openDescriptors(pid_t pid) {
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    return std::distance(std::filesystem::directory_iterator(fds),
                         std::filesystem::directory_iterator());
}

struct Served {
    int answered = 0;
    double medianMs = 0;
};

// kRequests Status requests, each on a new connection, each waited for at most 5 s.
Served statusOnNewConnections(const std::string& path,
                              XpcClientConnection::Connector connector = {}) {
    XpcDictionary message;
    kavrin::XPCRequest request;
    request.set_type(kavrin::STATUS);
    message.setData("request", kavrin::protocol::serialize(request));
    Served served;
    std::vector<double> times;
    for (int i = 0; i < kRequests; ++i) {
        const auto start = Clock::now();
        XpcClientConnection connection(path, {});
        connection.setConnector(connector);
        connection.resume();
        auto replied = std::make_shared<std::promise<bool>>();
        auto answer = replied->get_future();
        connection.sendWithReply(message, [replied](const std::optional<XpcDictionary>& reply) {
            replied->set_value(reply.has_value());
        });
        if (answer.wait_for(std::chrono::seconds(5)) == std::future_status::ready && answer.get()) {
            ++served.answered;
            times.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    served.medianMs = times.empty() ? 0 : median(times);
    return served;
}

// A child as another user that connects kIdleConnections times and holds
// them until `release` closes; answers how many it connected.
pid_t holdIdleConnections(const std::string& path, int ready[2], int release[2]) {
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        close(release[1]);
        if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) {
            _exit(1);
        }
        int connected = 0;
        for (int i = 0; i < kIdleConnections; ++i) {
            connected += connectRaw(path) >= 0 ? 1 : 0;
        }
        (void)!write(ready[1], &connected, sizeof connected);
        char byte;
        (void)!read(release[0], &byte, 1);
        _exit(0);
    }
    return child;
}

void idleFlood(HelperProcess& helper) {
    const Served alone = statusOnNewConnections(helper.socketPath());
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) {
        return;
    }
    const pid_t child = holdIdleConnections(helper.socketPath(), ready, release);
    close(ready[1]);
    close(release[0]);
    int connected = 0;
    (void)!read(ready[0], &connected, sizeof connected);
    const long helperDescriptors = openDescriptors(helper.pid());
    const Served flooded = statusOnNewConnections(helper.socketPath());
    const long helperDescriptorsAfter = openDescriptors(helper.pid());
    close(release[1]);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    std::printf("idle flood: uid %u connected %d of %d; helper descriptors %ld after they "
                "connected, %ld after the requests\n",
                kOtherUser, connected, kIdleConnections, helperDescriptors, helperDescriptorsAfter);
    std::printf("served with none held:   %d of %d, median %.2f ms\n", alone.answered, kRequests,
                alone.medianMs);
    std::printf("served with 500 held:    %d of %d, median %.2f ms (ratio %.2f)\n",
                flooded.answered, kRequests, flooded.medianMs,
                alone.medianMs > 0 ? flooded.medianMs / alone.medianMs : 0.0);
}

// kFlooders children as another user that connect and close as fast as they
// can until `stop` closes; answers their pids.
std::vector<pid_t> startConnectCloseFlood(const std::string& path, int stop[2], int report) {
    std::vector<pid_t> flooders;
    for (int i = 0; i < kFlooders; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            close(stop[1]);
            if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) {
                _exit(1);
            }
            sockaddr_un address;
            xpcsocket::unixAddress(path, address);
            long counts[2] = {0, 0}; // connected, refused
            for (;;) {
                pollfd stopped{stop[0], POLLIN, 0};
                if (poll(&stopped, 1, 0) != 0) {
                    (void)!write(report, counts, sizeof counts);
                    _exit(0);
                }
                const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
                ++counts[connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
                             ? 0
                             : 1];
                close(fd);
            }
        }
        flooders.push_back(child);
    }
    return flooders;
}

void connectCloseFlood(HelperProcess& helper) {
    const Served alone = statusOnNewConnections(helper.socketPath());
    int stop[2];
    if (pipe(stop) != 0) {
        return;
    }
    int reports[2];
    if (pipe(reports) != 0) {
        return;
    }
    const auto start = Clock::now();
    const std::vector<pid_t> flooders =
        startConnectCloseFlood(helper.socketPath(), stop, reports[1]);
    close(stop[0]);
    close(reports[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the flood under way
    const Served flooded = statusOnNewConnections(helper.socketPath());
    const Served retrying =
        statusOnNewConnections(helper.socketPath(), HelperSocketConnect::connect);
    close(stop[1]);
    long connected = 0;
    long refused = 0;
    for (const pid_t flooder : flooders) {
        long counts[2] = {0, 0};
        if (read(reports[0], counts, sizeof counts) == sizeof counts) {
            connected += counts[0];
            refused += counts[1];
        }
        waitpid(flooder, nullptr, 0);
    }
    close(reports[0]);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("connect/close flood by %d processes of uid %u: %.0f connects/s taken by the "
                "helper, %.0f/s refused (backlog full)\n",
                kFlooders, kOtherUser, connected / seconds, refused / seconds);
    std::printf("served alone:            %d of %d, median %.2f ms\n", alone.answered, kRequests,
                alone.medianMs);
    std::printf("served under the flood:  %d of %d with one try to connect, %d of %d with the "
                "application's retries, median %.2f ms (ratio %.2f)\n",
                flooded.answered, kRequests, retrying.answered, kRequests, retrying.medianMs,
                alone.medianMs > 0 ? retrying.medianMs / alone.medianMs : 0.0);
}

// Writes as much of `bytes` as the helper takes within `bound`; answers the count.
std::size_t writeWhatFits(int fd, const std::string& bytes, std::chrono::milliseconds bound) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::size_t done = 0;
    const auto deadline = Clock::now() + bound;
    while (done < bytes.size() && Clock::now() < deadline) {
        const ssize_t wrote = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (wrote > 0) {
            done += static_cast<std::size_t>(wrote);
            continue;
        }
        if (wrote < 0 && errno != EAGAIN) {
            break;
        }
        pollfd writable{fd, POLLOUT, 0};
        poll(&writable, 1, 50);
    }
    return done;
}

void fullFrames(HelperProcess& helper) {
    const pid_t pid = helper.pid();
    const long before = statusField(pid, "VmRSS");
    const long descriptorsBefore = openDescriptors(pid);
    // A frame announcing the maximum payload, sent one byte short.
    std::string frame(xpcframe::kLengthPrefixSize + xpcframe::kMaxFramePayload - 1, 'x');
    const std::uint32_t length = xpcframe::kMaxFramePayload;
    for (std::size_t i = 0; i < xpcframe::kLengthPrefixSize; ++i) {
        frame[i] = static_cast<char>(length >> (8 * (3 - i)));
    }
    std::vector<int> peers;
    std::size_t fullyWritten = 0;
    std::size_t bytes = 0;
    for (int i = 0; i < kFramePeers; ++i) {
        const int fd = connectGreeted(helper.socketPath());
        if (fd < 0) {
            continue;
        }
        peers.push_back(fd);
        const std::size_t wrote = writeWhatFits(fd, frame, std::chrono::milliseconds(200));
        bytes += wrote;
        fullyWritten += wrote == frame.size() ? 1 : 0;
    }
    const long held = statusField(pid, "VmRSS");
    const long heldDescriptors = openDescriptors(pid);
    for (const int fd : peers) {
        close(fd);
    }
    // Until the helper has closed its ends, at most 15 s.
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    while (openDescriptors(pid) > descriptorsBefore && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const Served served = statusOnNewConnections(helper.socketPath());
    const long after = statusField(pid, "VmRSS");
    std::printf("full frames: %zu of %d peers connected, %zu wrote the whole %zu bytes, "
                "%.1f MiB sent in all; helper descriptors %ld before, %ld while held\n",
                peers.size(), kFramePeers, fullyWritten, frame.size(), bytes / 1048576.0,
                descriptorsBefore, heldDescriptors);
    std::printf("helper RSS: %.1f MiB before, %.1f MiB while held, %.1f MiB after they left "
                "(peak %.1f MiB); after / before %.2f; then served %d of %d\n",
                before / 1024.0, held / 1024.0, after / 1024.0, statusField(pid, "VmHWM") / 1024.0,
                static_cast<double>(after) / before, served.answered, kRequests);
}

} // namespace

int main(int argc, char** argv) {
    rlimit files{4096, 4096};
    setrlimit(RLIMIT_NOFILE, &files);
    HelperProcess helper;
    // No polkit: the other user is refused by uid alone, the same in every run.
    const std::filesystem::path root = std::filesystem::path(helper.homeDirectory()).parent_path();
    helper.setEnvironment("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (root / "no-bus").string());
    if (!helper.start()) {
        std::fprintf(stderr, "the helper did not start\n");
        return 1;
    }
    // So that the other user reaches the socket.
    std::filesystem::permissions(root, std::filesystem::perms(0755));
    std::filesystem::permissions(helper.socketDirectory(), std::filesystem::perms(0755));
    if (argc > 1 && std::string(argv[1]) == "connect-close") {
        connectCloseFlood(helper);
        return 0;
    }
    idleFlood(helper);
    fullFrames(helper);
    connectCloseFlood(helper);
    return 0;
}
