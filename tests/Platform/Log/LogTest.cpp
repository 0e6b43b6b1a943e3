/*
 * Checks how log lines are formatted and where they go: to a capture sink, to a log daemon's
 * socket or to standard error. LogDaemonSocket plays the daemon and CapturedStderr collects what
 * falls back to standard error, so a test can show that a line took one way and not the other. The
 * connection belongs to Log and not to a test, so each test in the fixture opens its own and
 * TearDown replaces it.
 */
#include "Platform/Log/Log.h"
#include "tests/support/files/TestFiles.h"
#include "tests/support/files/TestFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

TEST(Log, CaptureSinkReceivesFormattedLinesUntilRemoved) {
    std::vector<std::string> captured;
    Log::setCaptureSink([&](const std::string& text) { captured.push_back(text); });
    Log::notice("Size: %ld", 8L);
    Log::notice("Connecting to %s:%d by protocol %d", "vpn.example.org", 1194, 3);
    Log::line("Received event in helper");
    // The line ending in the argument is stripped, so the captured line stops after the last word.
    Log::notice("Output: %s", "a line with its own newline\r\n");
    // The sink refers to the local vector and must be gone before that is destroyed.
    Log::setCaptureSink(nullptr);
    Log::line("not captured");

    EXPECT_EQ(captured, (std::vector<std::string>{
                            "Size: 8", "Connecting to vpn.example.org:1194 by protocol 3",
                            "Received event in helper", "Output: a line with its own newline"}));
}

TEST(Log, FormatHandlesEmptyAndLongTexts) {
    EXPECT_EQ(Log::format("%s", ""), "");
    // Long enough to show a cut by a buffer of fixed size; the closing bracket proves that the end
    // arrived.
    const std::string longText(5000, 'x');
    EXPECT_EQ(Log::format("[%s]", longText.c_str()), "[" + longText + "]");
}

namespace {

// A log daemon's socket: a datagram socket bound at `path`.
class LogDaemonSocket {
public:
    explicit LogDaemonSocket(const std::filesystem::path& path)
        : fd_(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Cuts a path too long for sun_path and always ends it with a zero byte.
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ADD_FAILURE() << "cannot bind " << path << ": " << std::strerror(errno);
        }
    }
    // Closing does not remove the socket's file. A test that binds the same path again has to
    // remove it first, or bind fails because the address is in use.
    ~LogDaemonSocket() { close(fd_); }

    // The datagrams already sent to it (every send has returned before this is read).
    std::vector<std::string> received() const {
        std::vector<std::string> datagrams;
        char buffer[4096];
        // Each recv takes one whole datagram. The socket is non-blocking, so an empty queue gives
        // -1 and ends the loop instead of waiting. Reading uses the datagrams up: a second call
        // returns only newer ones.
        for (ssize_t got; (got = recv(fd_, buffer, sizeof buffer, 0)) >= 0;) {
            datagrams.emplace_back(buffer, static_cast<size_t>(got));
        }
        return datagrams;
    }

private:
    const int fd_;
};

// Standard error redirected to a file while it lives.
class CapturedStderr {
public:
    explicit CapturedStderr(std::filesystem::path file)
        : file_(std::move(file)), saved_(dup(STDERR_FILENO)) {
        // Sends text still buffered to the old target before the descriptor is switched.
        std::fflush(stderr);
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        dup2(fd, STDERR_FILENO);
        // Descriptor 2 now refers to the file by itself, so the extra one can go.
        close(fd);
    }
    ~CapturedStderr() { restore(); }

    std::vector<std::string> lines() {
        // Without the flush, buffered text would be missing from the file.
        std::fflush(stderr);
        return linesOf(readFile(file_));
    }

    void restore() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            // Marks the work as done, so the destructor does not restore a second time after an
            // explicit call.
            saved_ = -1;
        }
    }

private:
    std::filesystem::path file_;
    int saved_;
};

// The predictable tail of a datagram, such as " kavrin-log-test[4242]: first" for process 4242.
std::string expectedDatagramEnd(const std::string& text) {
    return " kavrin-log-test[" + std::to_string(getpid()) + "]: " + text;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class LogConnection : public testing::Test {
protected:
    // Opens a path that has no socket, so later log lines do not go to this test's daemon.
    void TearDown() override { Log::open("kavrin-log-test", true, "/nonexistent/kavrin-log"); }

    TestFolder folder;
    // Built from folder, so it must be declared after it.
    std::filesystem::path socketPath = folder / "log";
};

} // namespace

TEST_F(LogConnection, LinesTravelOverTheOneConnectionMadeAtOpen) {
    LogDaemonSocket daemon(socketPath);
    CapturedStderr err(folder / "stderr");
    Log::open("kavrin-log-test", true, socketPath.c_str());
    Log::line("first");
    // Gone from the folder, the daemon still gets lines: nothing connects again per line.
    std::filesystem::remove(socketPath);
    Log::notice("second %d", 2);

    const auto datagrams = daemon.received();
    // Stops here on a wrong count, as the checks below index both entries.
    ASSERT_EQ(datagrams.size(), 2u);
    // Facility daemon (3 << 3) at notice level (5).
    EXPECT_EQ(datagrams[0].rfind("<29>", 0), 0u) << datagrams[0];
    EXPECT_PRED2(endsWith, datagrams[0], expectedDatagramEnd("first"));
    EXPECT_PRED2(endsWith, datagrams[1], expectedDatagramEnd("second 2"));
    EXPECT_TRUE(err.lines().empty());
}

TEST_F(LogConnection, ARestartedDaemonIsReachedAgainAndAVanishedOneFallsBackToStderr) {
    CapturedStderr err(folder / "stderr");
    auto daemon = std::make_unique<LogDaemonSocket>(socketPath);
    Log::open("kavrin-log-test", false, socketPath.c_str());
    Log::line("before the restart");
    daemon.reset();
    // The closed daemon left its file behind, and the new one can only bind once it is gone.
    std::filesystem::remove(socketPath);
    auto restarted = std::make_unique<LogDaemonSocket>(socketPath);
    Log::line("after the restart");
    // The line that met the dead connection is delivered to the new daemon, once, and the line
    // from before the restart is not repeated.
    EXPECT_EQ(restarted->received().size(), 1u);

    restarted.reset();
    std::filesystem::remove(socketPath);
    Log::line("no daemon");
    // Exactly one line: the two before it went to a daemon and were not copied to standard error.
    EXPECT_EQ(err.lines(), std::vector<std::string>{"no daemon"});
}

TEST_F(LogConnection, WithoutASocketLinesGoToStderrAndTheSocketIsNotTriedPerLine) {
    CapturedStderr err(folder / "stderr");
    Log::open("kavrin-log-test", true, socketPath.c_str());
    Log::line("one");
    LogDaemonSocket lateDaemon(socketPath);
    Log::line("two");

    // The socket existed when the second line was written, yet that line still went to standard
    // error; only an open would look for it again.
    EXPECT_TRUE(lateDaemon.received().empty());
    EXPECT_EQ(err.lines(), (std::vector<std::string>{"one", "two"}));
}
