// The application's client against the real helper: replies on the main
// thread, and exactly one failure call whenever the completion never runs.
#include "App/Source/XPCConnection/XPCConnection.h"
#include "Helper/VPNConnectionManager/L2TPConnection.h"
#include "Helper/VPNConnectionManager/PPTPConnection.h"
#include "Platform/Process/ChildProcess.h"
#include "Platform/Xpc/XpcSocketIO.h"
#include "Shared/Protocol/MessageCodec.h"
#include "tests/support/helper/GatedHelperProcess.h"
#include "tests/support/helper/HelperProcess.h"
#include "tests/support/helper/MisbehavingHelper.h"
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

using namespace std::chrono_literals;
using Misbehaviour = MisbehavingHelper::Misbehaviour;

// Enough by itself for the types without a body; PATHES and CONNECT need their part filled in as
// well.
kavrin::XPCRequest request(kavrin::Type type) {
    kavrin::XPCRequest message;
    message.set_type(type);
    return message;
}

// A complete Connect request, so that it encodes and the helper gets as far as working on it.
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
    // Asks once more instead of returning the loop's state, so a condition met in the last round
    // before the 30 second bound still counts.
    return done();
}

// Counts what one request's callbacks did, and on which thread.
struct Outcome {
    int completions = 0;
    int failures = 0;
    bool offMainThread = false;
    kavrin::XPCResponse response;

    // The callback keeps a pointer to this Outcome, which must therefore stay where it is until
    // the last callback has run.
    std::function<void(const kavrin::XPCResponse&)> completion() {
        return [this](const kavrin::XPCResponse& reply) {
            ++completions;
            response = reply;
            // Accumulates, so one call on a wrong thread is remembered whatever the later calls
            // do.
            offMainThread |= QThread::currentThread() != qApp->thread();
        };
    }
    std::function<void()> failure() {
        return [this] {
            ++failures;
            offMainThread |= QThread::currentThread() != qApp->thread();
        };
    }
    // True from the first callback on. The two counts stay separate, so a test can tell a repeated
    // call, or a failure after a completion, from a single end.
    bool ended() const { return completions + failures > 0; }
};

class XPCConnectionTest : public ::testing::Test {
protected:
    // Counts in this process's log, which is the client's; what the helper writes is counted with
    // helper.countLines(). The cast lets tests compare with plain int literals.
    int logged(const std::string& needle) const {
        return static_cast<int>(log.countContaining(needle));
    }

    // Sends `message` and runs events until one of its callbacks ran, then a
    // little longer, so a second call would be seen.
    Outcome exchange(XPCConnection& connection, const kavrin::XPCRequest& message) {
        Outcome outcome;
        connection.sendRequest(message, outcome.completion(), outcome.failure());
        runUntil([&] { return outcome.ended(); });
        // One more pass delivers what was already queued behind the first callback, such as a
        // second call for the same request.
        QCoreApplication::processEvents();
        return outcome;
    }

    CapturedLog log;
};

// The plain path: connect, ask, and get one completion per request with no failure beside it.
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
    // Disconnecting a client that was never connected succeeds, and there is no connection whose
    // invalidation could be logged.
    EXPECT_TRUE(connection.disconnect());
    EXPECT_EQ(logged("XPC connection invalid"), 0);
    ASSERT_TRUE(connection.connect());
    ASSERT_TRUE(connection.connect());
    EXPECT_EQ(exchange(connection, request(kavrin::VERSION)).completions, 1);
    EXPECT_EQ(exchange(connection, request(kavrin::VERSION)).completions, 1);
    // The helper writes this line when it takes on a connection. One line after two connects and
    // two answered requests shows that the second connect() reused the first connection.
    EXPECT_EQ(helper.countLines("Configuring message event handler for helper."), 1u);
}

// Goes through three ways to get no reply: no connect() before the request, a request that lacks a
// field, and a socket path with no service behind it. Each must end in one failure and no
// completion.
TEST_F(XPCConnectionTest, FailureRunsOnceWhenNoReplyCanCome) {
    HelperProcess helper;
    ASSERT_TRUE(helper.start());

    XPCConnection neverConnected(helper.socketPath());
    Outcome notSent = exchange(neverConnected, request(kavrin::VERSION));
    EXPECT_EQ(notSent.failures, 1);
    EXPECT_EQ(notSent.completions, 0);

    XPCConnection connection(helper.socketPath());
    ASSERT_TRUE(connection.connect());
    // Sets the openvpn path but no pppd path, so the message is incomplete. It is still sent, with
    // no content, as the "Size: 0" in the helper's output shows.
    kavrin::XPCRequest incomplete = request(kavrin::PATHES);
    incomplete.mutable_pathes()->set_ovpnpath("/usr/sbin/openvpn");
    // Limits the later count to lines written after this point, so earlier output cannot satisfy
    // it.
    const std::size_t mark = helper.lineCount();
    const Outcome empty = exchange(connection, incomplete);
    EXPECT_EQ(empty.failures, 1);
    EXPECT_EQ(empty.completions, 0);
    EXPECT_FALSE(empty.offMainThread);
    // It goes out once the helper's greeting is read, on the main thread.
    EXPECT_TRUE(runUntil([&] { return helper.countLines("Size: 0", mark) > 0; }));

    XPCConnection unreachable(helper.socketDirectory() + "/no-such-service");
    // connect() succeeds even though nothing listens at the path. The error appears afterwards:
    // the request fails, and the invalidation releases the connection.
    ASSERT_TRUE(unreachable.connect());
    const Outcome invalid = exchange(unreachable, request(kavrin::VERSION));
    EXPECT_EQ(invalid.failures, 1);
    EXPECT_EQ(invalid.completions, 0);
    ASSERT_TRUE(runUntil([&] { return !unreachable.isConnected(); }));
    EXPECT_EQ(logged("XPC connection invalid, releasing"), 1);
}

// A reply does arrive here, but it cannot be parsed, so it must end as a failure with one logged
// error and must not reach the completion with an empty response.
TEST_F(XPCConnectionTest, ReplyThatDoesNotDecodeIsLoggedAndFails) {
    MisbehavingHelper server(MisbehavingHelper::Misbehaviour::AnswersUndecodable, kavrin::VERSION);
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
    // Reconnects before the event loop has run, so the old connection's invalidation is still to
    // come when the new one is already in place.
    ASSERT_TRUE(connection.connect());
    // The cancelled connection's invalidation arrives and must not release the new one.
    ASSERT_TRUE(runUntil([&] { return logged("XPC connection invalid, releasing") == 1; }));
    // Lets anything queued along with that invalidation run before the new connection is checked.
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
    // The helper is now held in the middle of the Connect, so the kill is sure to hit a request
    // that has no answer yet.
    ASSERT_TRUE(runUntil([&] { return helper.countLines("Gate road waiting") > 0; }));
    helper.kill();
    ASSERT_TRUE(runUntil([&] { return inFlight.ended(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(inFlight.failures, 1);
    EXPECT_EQ(inFlight.completions, 0);
    EXPECT_TRUE(runUntil([&] { return logged("XPC connection interupted") == 1; }));
    EXPECT_EQ(logged("Error: "), 1);
    // An interruption, unlike an invalidation, keeps the connection object. That is why the
    // restarted helper is reached below without another connect().
    EXPECT_TRUE(connection.isConnected());

    ASSERT_TRUE(helper.start());
    // The first run waited at the same gate; counting from here makes sure that the wait seen next
    // belongs to the restarted helper.
    const std::size_t mark = helper.lineCount();
    Outcome refused;
    connection.sendRequest(connectRequest(), refused.completion(), refused.failure());
    ASSERT_TRUE(runUntil([&] { return helper.countLines("Gate road waiting", mark) > 0; }));
    // Opened with 'a', the gate lets this attempt end as an authentication failure, the status
    // checked below.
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
            // Each child drops its copy of the write end. If one kept it, the pipe would stay open
            // after the parent closed its own, and the flood would not stop.
            close(stop[1]);
            // The group ids go first: once the user is no longer root, the process may not change
            // them. A child that cannot switch leaves instead of flooding as root.
            if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) {
                _exit(1);
            }
            sockaddr_un address;
            xpcsocket::unixAddress(socketPath, address);
            bool told = false;
            // With a zero timeout, poll() returns 0 while the pipe is open and empty, and 1 once
            // its write end is closed, which ends the loop.
            for (pollfd stopped{stop[0], POLLIN, 0}; poll(&stopped, 1, 0) == 0;) {
                const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
                // A non-blocking connect to a Unix socket fails with EAGAIN when the listener's
                // backlog is full. The first time this happens the child reports one byte; `told`
                // prevents more.
                if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
                    errno == EAGAIN && !told) {
                    told = write(flooding, "f", 1) == 1;
                }
                close(fd);
            }
            // Leaves without the parent's exit handlers and without returning into the test code
            // that the fork copied.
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
    // Lets other users pass through the folder above the helper's home.
    std::filesystem::permissions(std::filesystem::path(helper.homeDirectory()).parent_path(),
                                 std::filesystem::perms(0755));
    int stop[2];
    int flooding[2];
    ASSERT_EQ(pipe2(stop, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(flooding, O_CLOEXEC), 0);
    const auto flooders = startConnectCloseFlood(helper.socketPath(), stop, flooding[1]);
    // With the parent's copy closed, the read below returns 0 if all the flooders exit without
    // reporting, instead of blocking for good.
    close(flooding[1]);
    char byte = 0;
    const bool full = read(flooding[0], &byte, 1) == 1;

    int answered = 0;
    constexpr int kRequests = 5;
    // Uses a new connection for each request, so each one has to get through the crowded backlog
    // again. Without a full backlog the loop is skipped, as its answers would prove nothing.
    for (int i = 0; full && i < kRequests; ++i) {
        XPCConnection connection(helper.socketPath());
        ASSERT_TRUE(connection.connect());
        answered += exchange(connection, request(kavrin::VERSION)).completions;
    }
    // Closing the last write end makes each child's poll() return, so the waits below come to an
    // end.
    close(stop[1]);
    for (const pid_t flooder : flooders) {
        waitpid(flooder, nullptr, 0);
    }
    close(stop[0]);
    close(flooding[0]);
    // Checked after the children are gone, because a failed ASSERT leaves the test at once.
    ASSERT_TRUE(full) << "the flood never filled the backlog";
    EXPECT_EQ(answered, kRequests);
}

TEST(RequestDeadlinesTest, EachLiesAboveWhatTheHelperAllowsThatRequest) {
    const RequestDeadlines deadlines = RequestDeadlines::helperBounds();
    // Ending a tunnel may take as long as the slower of the two kinds, hence the larger bound.
    const std::chrono::milliseconds endingATunnel =
        std::max(L2TPConnection::kStopBound, ChildProcess::kTerminateGrace);
    // The worst case is that each attempt runs to its limit, then needs the full grace to be
    // terminated, then pauses before the next.
    const std::chrono::milliseconds pptpAttempts =
        PPTPConnection::kMaxAttempts *
        (PPTPConnection::kAttemptLimit + ChildProcess::kTerminateGrace +
         PPTPConnection::kPauseAfterFailure);
    // A Connect may first have to end an old tunnel and then go through all the attempts, so its
    // deadline must exceed the sum of both.
    EXPECT_GT(deadlines.connect, endingATunnel + pptpAttempts);
    EXPECT_GT(deadlines.disconnect, endingATunnel);
    EXPECT_EQ(deadlines.forRequest(connectRequest()), deadlines.connect);
    EXPECT_EQ(deadlines.forRequest(request(kavrin::DISCONNECT)), deadlines.disconnect);
    // The requests that start or end no tunnel share the quick deadline.
    for (const kavrin::Type type : {kavrin::VERSION, kavrin::PATHES, kavrin::STATUS}) {
        EXPECT_EQ(deadlines.forRequest(request(type)), deadlines.quick) << type;
    }
}

// A helper that takes a request and never answers it, or answers under another
// message id: the request fails once at its deadline, and nothing comes after.
TEST_F(XPCConnectionTest, ARequestTheHelperNeverAnswersFailsOnceAtItsDeadline) {
    // Short deadlines keep the six combinations of two misbehaviours and three requests quick.
    const RequestDeadlines shortDeadlines{200ms, 200ms, 300ms};
    for (const Misbehaviour misbehaviour :
         {Misbehaviour::NeverAnswers, Misbehaviour::AnswersAnotherMessageId}) {
        for (const kavrin::XPCRequest& message :
             {request(kavrin::VERSION), request(kavrin::STATUS), connectRequest()}) {
            SCOPED_TRACE(testing::Message() << "misbehaviour " << static_cast<int>(misbehaviour)
                                            << ", request " << message.type());
            // The helper misbehaves for this one type, so the Disconnect sent later gets a normal
            // answer.
            MisbehavingHelper helper(misbehaviour, message.type());
            XPCConnection connection(helper.socketPath(), shortDeadlines);
            ASSERT_TRUE(connection.connect());
            // Starts the count afresh, so the single "No reply" line expected below belongs to
            // this combination.
            log.clear();
            Outcome outcome;
            connection.sendRequest(message, outcome.completion(), outcome.failure());
            // The request goes out once the helper's greeting is read, on the main thread.
            ASSERT_TRUE(runUntil([&] { return outcome.ended(); }));
            // Shows that the request did reach the helper, so the failure came from the missing
            // answer and not from a request that was never sent.
            ASSERT_TRUE(helper.waitForTargetRequest());
            // Another request's reply on the same connection: whatever the
            // helper sent for the first has been read by now.
            Outcome later;
            connection.sendRequest(request(kavrin::DISCONNECT), later.completion(),
                                   later.failure());
            ASSERT_TRUE(runUntil([&] { return later.ended(); }));
            // Checked after the later reply, so an answer arriving behind the deadline would show
            // up as a second callback.
            EXPECT_EQ(outcome.failures, 1);
            EXPECT_EQ(outcome.completions, 0);
            EXPECT_FALSE(outcome.offMainThread);
            EXPECT_EQ(later.completions, 1);
            EXPECT_EQ(logged("No reply from the helper"), 1);
        }
    }
}

// The helper answers one client's requests in turn: a Connect may take long,
// and a Status sent behind it waits for it without failing.
TEST_F(XPCConnectionTest, AConnectAndARequestQueuedBehindItGetTheConnectsTime) {
    GatedHelperProcess helper;
    ASSERT_TRUE(helper.hasGate());
    ASSERT_TRUE(helper.start());
    // The quick deadline is 300 ms and the Connect's 60 s. The Status could not outlast the held
    // Connect on its own 300 ms, so it has to be given the Connect's time.
    const RequestDeadlines deadlines{300ms, 300ms, 60s};
    XPCConnection connection(helper.socketPath(), deadlines);
    ASSERT_TRUE(connection.connect());
    Outcome connecting;
    connection.sendRequest(connectRequest(), connecting.completion(), connecting.failure());
    Outcome queued;
    connection.sendRequest(request(kavrin::STATUS), queued.completion(), queued.failure());
    // The helper is now busy with the Connect, and the Status waits behind it.
    ASSERT_TRUE(runUntil([&] { return helper.countLines("Gate road waiting") > 0; }));

    // A quick request sent afterwards to a helper that never answers ends at
    // its deadline: the quick deadline of the two above has passed too.
    MisbehavingHelper silent(Misbehaviour::NeverAnswers, kavrin::VERSION);
    // A second client with the same deadlines serves as the clock. Its request starts after the
    // other two, so when it has failed at 300 ms, they have been waiting for longer than that.
    XPCConnection witness(silent.socketPath(), deadlines);
    ASSERT_TRUE(witness.connect());
    Outcome witnessed;
    witness.sendRequest(request(kavrin::VERSION), witnessed.completion(), witnessed.failure());
    ASSERT_TRUE(runUntil([&] { return witnessed.ended(); }));
    EXPECT_FALSE(connecting.ended());
    EXPECT_FALSE(queued.ended());

    // Letting the Connect end frees the helper for the Status. Both count as completions whatever
    // status they carry, since a reply with a failure in it is still a reply.
    ASSERT_TRUE(helper.openGate('a'));
    ASSERT_TRUE(runUntil([&] { return connecting.ended() && queued.ended(); }));
    EXPECT_EQ(connecting.completions, 1);
    EXPECT_EQ(queued.completions, 1);
}

} // namespace

int main(int argc, char** argv) {
    // Created before the tests and alive until they end: runUntil() needs its event loop, and the
    // thread checks compare with qApp's thread.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
