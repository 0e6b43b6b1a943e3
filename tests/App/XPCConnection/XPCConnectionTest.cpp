// The application's client against the real helper: replies on the main
// thread, and exactly one failure call whenever the completion never runs.
#include "App/Source/XPCConnection/XPCConnection.h"
#include "Platform/Xpc/XpcSocketIO.h"
#include "Shared/Protocol/MessageCodec.h"
#include "tests/App/XPCConnection/UndecodableReplyServer.h"
#include "tests/support/helper/GatedHelperProcess.h"
#include "tests/support/helper/HelperProcess.h"
#include "tests/support/log/CapturedLog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

kavrin::XPCRequest request(kavrin::Type type) {
    kavrin::XPCRequest message;
    message.set_type(type);
    return message;
}

kavrin::XPCRequest connectRequest() {
    kavrin::XPCRequest message = request(kavrin::CONNECT);
    kavrin::Server* server = message.mutable_connect();
    server->set_id(1);
    server->set_country("Norway");
    server->set_name("Oslo");
    server->set_dns("oslo.example.net");
    server->set_port(443);
    server->set_protocol(kavrin::TCP);
    server->set_login("bob");
    server->set_password("hunter2");
    return message;
}

// Runs the main thread's events until `done` holds (bounded, so a fault fails
// the test instead of hanging it).
bool runUntil(const std::function<bool()>& done) {
    QDeadlineTimer bound(30000);
    while (!done() && !bound.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return done();
}

// Counts what one request's callbacks did, and on which thread.
struct Outcome {
    int completions = 0;
    int failures = 0;
    bool offMainThread = false;
    kavrin::XPCResponse response;

    std::function<void(const kavrin::XPCResponse&)> completion() {
        return [this](const kavrin::XPCResponse& reply) {
            ++completions;
            response = reply;
            offMainThread |= QThread::currentThread() != qApp->thread();
        };
    }
    std::function<void()> failure() {
        return [this] {
            ++failures;
            offMainThread |= QThread::currentThread() != qApp->thread();
        };
    }
    bool ended() const { return completions + failures > 0; }
};

class XPCConnectionTest : public ::testing::Test {
protected:
    int logged(const std::string& needle) const {
        return static_cast<int>(log.countContaining(needle));
    }

    // Sends `message` and runs events until one of its callbacks ran, then a
    // little longer, so a second call would be seen.
    Outcome exchange(XPCConnection& connection, const kavrin::XPCRequest& message) {
        Outcome outcome;
        connection.sendRequest(message, outcome.completion(), outcome.failure());
        runUntil([&] { return outcome.ended(); });
        QCoreApplication::processEvents();
        return outcome;
    }

    CapturedLog log;
};

TEST_F(XPCConnectionTest, RepliesReachTheCompletionOnTheMainThread) {
    HelperProcess helper;
    ASSERT_TRUE(helper.start());
    XPCConnection connection(helper.socketPath());
    ASSERT_TRUE(connection.connect());

    const Outcome version = exchange(connection, request(kavrin::VERSION));
    EXPECT_EQ(version.completions, 1);
    EXPECT_EQ(version.failures, 0);
    EXPECT_FALSE(version.offMainThread);
    EXPECT_EQ(version.response.version().majorversion(), 1);
    EXPECT_EQ(version.response.version().minorversion(), 0);

    const Outcome status = exchange(connection, request(kavrin::STATUS));
    EXPECT_EQ(status.completions, 1);
    EXPECT_EQ(status.response.status().status(), kavrin::DISCONNECTED);
}

TEST_F(XPCConnectionTest, ConnectTwiceUsesOneConnectionAndDisconnectWhileIdleIsHarmless) {
    HelperProcess helper;
    ASSERT_TRUE(helper.start());
    XPCConnection connection(helper.socketPath());
    EXPECT_TRUE(connection.disconnect());
    EXPECT_EQ(logged("XPC connection invalid"), 0);
    ASSERT_TRUE(connection.connect());
    ASSERT_TRUE(connection.connect());
    EXPECT_EQ(exchange(connection, request(kavrin::VERSION)).completions, 1);
    EXPECT_EQ(exchange(connection, request(kavrin::VERSION)).completions, 1);
    EXPECT_EQ(helper.countLines("Configuring message event handler for helper."), 1u);
}

TEST_F(XPCConnectionTest, FailureRunsOnceWhenNoReplyCanCome) {
    HelperProcess helper;
    ASSERT_TRUE(helper.start());

    XPCConnection neverConnected(helper.socketPath());
    Outcome notSent = exchange(neverConnected, request(kavrin::VERSION));
    EXPECT_EQ(notSent.failures, 1);
    EXPECT_EQ(notSent.completions, 0);

    XPCConnection connection(helper.socketPath());
    ASSERT_TRUE(connection.connect());
    kavrin::XPCRequest incomplete = request(kavrin::PATHES);
    incomplete.mutable_pathes()->set_ovpnpath("/usr/sbin/openvpn");
    const std::size_t mark = helper.lineCount();
    const Outcome empty = exchange(connection, incomplete);
    EXPECT_EQ(empty.failures, 1);
    EXPECT_EQ(empty.completions, 0);
    EXPECT_FALSE(empty.offMainThread);
    // It goes out once the helper's greeting is read, on the main thread.
    EXPECT_TRUE(runUntil([&] { return helper.countLines("Size: 0", mark) > 0; }));

    XPCConnection unreachable(helper.socketDirectory() + "/no-such-service");
    ASSERT_TRUE(unreachable.connect());
    const Outcome invalid = exchange(unreachable, request(kavrin::VERSION));
    EXPECT_EQ(invalid.failures, 1);
    EXPECT_EQ(invalid.completions, 0);
    ASSERT_TRUE(runUntil([&] { return !unreachable.isConnected(); }));
    EXPECT_EQ(logged("XPC connection invalid, releasing"), 1);
}

TEST_F(XPCConnectionTest, ReplyThatDoesNotDecodeIsLoggedAndFails) {
    UndecodableReplyServer server;
    XPCConnection connection(server.socketPath());
    ASSERT_TRUE(connection.connect());
    const Outcome outcome = exchange(connection, request(kavrin::VERSION));
    EXPECT_EQ(outcome.completions, 0);
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(logged("Error: "), 1);
}

TEST_F(XPCConnectionTest, DisconnectThenConnectServesANewConnection) {
    HelperProcess helper;
    ASSERT_TRUE(helper.start());
    XPCConnection connection(helper.socketPath());
    ASSERT_TRUE(connection.connect());
    ASSERT_EQ(exchange(connection, request(kavrin::VERSION)).completions, 1);

    EXPECT_TRUE(connection.disconnect());
    EXPECT_FALSE(connection.isConnected());
    ASSERT_TRUE(connection.connect());
    // The cancelled connection's invalidation arrives and must not release the new one.
    ASSERT_TRUE(runUntil([&] { return logged("XPC connection invalid, releasing") == 1; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(connection.isConnected());
    EXPECT_EQ(exchange(connection, request(kavrin::VERSION)).completions, 1);
}

TEST_F(XPCConnectionTest, KillingTheHelperMidRequestFailsItOnceAndTheRestartedHelperServes) {
    GatedHelperProcess helper;
    ASSERT_TRUE(helper.hasGate());
    ASSERT_TRUE(helper.start());
    XPCConnection connection(helper.socketPath());
    ASSERT_TRUE(connection.connect());

    Outcome inFlight;
    connection.sendRequest(connectRequest(), inFlight.completion(), inFlight.failure());
    ASSERT_TRUE(runUntil([&] { return helper.countLines("Gate road waiting") > 0; }));
    helper.kill();
    ASSERT_TRUE(runUntil([&] { return inFlight.ended(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(inFlight.failures, 1);
    EXPECT_EQ(inFlight.completions, 0);
    EXPECT_TRUE(runUntil([&] { return logged("XPC connection interupted") == 1; }));
    EXPECT_EQ(logged("Error: "), 1);
    EXPECT_TRUE(connection.isConnected());

    ASSERT_TRUE(helper.start());
    const std::size_t mark = helper.lineCount();
    Outcome refused;
    connection.sendRequest(connectRequest(), refused.completion(), refused.failure());
    ASSERT_TRUE(runUntil([&] { return helper.countLines("Gate road waiting", mark) > 0; }));
    ASSERT_TRUE(helper.openGate('a'));
    ASSERT_TRUE(runUntil([&] { return refused.ended(); }));
    // A reply with status Fail is a reply: it reaches the completion.
    EXPECT_EQ(refused.completions, 1);
    EXPECT_EQ(refused.response.connect().status(), kavrin::FAIL);
    EXPECT_EQ(refused.response.connect().extstatus(), kavrin::AuthFailed);
}

// Processes of another user that connect and close as fast as they can until
// the write end of `stop` closes; each writes a byte to `flooding` once it
// found the helper's backlog full.
std::vector<pid_t> startConnectCloseFlood(const std::string& socketPath, const int stop[2],
                                          int flooding) {
    constexpr int kFlooders = 8;
    std::vector<pid_t> flooders;
    for (int i = 0; i < kFlooders; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            close(stop[1]);
            if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) {
                _exit(1);
            }
            sockaddr_un address;
            xpcsocket::unixAddress(socketPath, address);
            bool told = false;
            for (pollfd stopped{stop[0], POLLIN, 0}; poll(&stopped, 1, 0) == 0;) {
                const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
                if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
                    errno == EAGAIN && !told) {
                    told = write(flooding, "f", 1) == 1;
                }
                close(fd);
            }
            _exit(0);
        }
        flooders.push_back(child);
    }
    return flooders;
}

// Another user keeps the helper's backlog full: the client's connects wait
// and retry, and every request still gets its answer.
TEST_F(XPCConnectionTest, ADifferentUsersConnectFloodDelaysButDoesNotStopTheClient) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "flooding as another user needs root";
    }
    HelperProcess helper;
    ASSERT_TRUE(helper.start());
    std::filesystem::permissions(std::filesystem::path(helper.homeDirectory()).parent_path(),
                                 std::filesystem::perms(0755));
    int stop[2];
    int flooding[2];
    ASSERT_EQ(pipe2(stop, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(flooding, O_CLOEXEC), 0);
    const auto flooders = startConnectCloseFlood(helper.socketPath(), stop, flooding[1]);
    close(flooding[1]);
    char byte = 0;
    const bool full = read(flooding[0], &byte, 1) == 1;

    int answered = 0;
    constexpr int kRequests = 5;
    for (int i = 0; full && i < kRequests; ++i) {
        XPCConnection connection(helper.socketPath());
        ASSERT_TRUE(connection.connect());
        answered += exchange(connection, request(kavrin::VERSION)).completions;
    }
    close(stop[1]);
    for (const pid_t flooder : flooders) {
        waitpid(flooder, nullptr, 0);
    }
    close(stop[0]);
    close(flooding[0]);
    ASSERT_TRUE(full) << "the flood never filled the backlog";
    EXPECT_EQ(answered, kRequests);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
