// Whatever bytes a served client sends, the helper ends that client only and
// goes on serving the others.
#include "Platform/Xpc/XpcListener.h"
#include "tests/Helper/Channel/ChannelPeer.h"
#include "tests/support/helper/HelperProcess.h"
#include "tests/support/helper/RawClient.h"
#include "tests/support/threads/ThreadLimit.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::string_literals;

namespace {

// Whether the helper closed its end (rather than leaving the socket open).
bool closedByHelper(int fd) {
    char byte;
    // Without the time limit a helper that keeps the socket open would block the test for good.
    // With it recv gives -1 after 30 seconds, which counts as not closed, as does a byte of data;
    // only an orderly end of stream gives 0.
    timeval bound{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    return recv(fd, &byte, 1, 0) == 0;
}

// The same size and seed give the same bytes, so a failure can be repeated. Each byte is the low
// eight bits of one generator value.
std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator());
    }
    return bytes;
}

// Each test gets a helper of its own, and the fatal check in SetUp keeps the test body from
// running against one that did not start.
class RobustnessTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(helper.start()); }

    // Connects as a new client and gets a version answer, which shows more than a live process
    // would. A failed ASSERT leaves only this function; the calling test goes on.
    void expectStillServing() {
        ChannelPeer peer(helper.socketPath());
        const auto version = peer.ask(ChannelPeer::request(kavrin::VERSION));
        ASSERT_TRUE(version);
        EXPECT_EQ(version->version().majorversion(), 1);
        EXPECT_TRUE(helper.isRunning());
    }

    HelperProcess helper;
};

TEST_F(RobustnessTest, MalformedFramesEndOnlyTheirOwnClient) {
    // Each frame opens with a four-byte big-endian payload length. The smallest payload is 13
    // bytes: eight of message id, one of flags, four of entry count. So 0x0e with 13 zeros and "x"
    // leaves one byte over, and in the 0x16 case the value claims 9 bytes where none remain. The s
    // suffix keeps the zero bytes, which a plain literal would end at.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"length beyond the maximum", "\x00\x10\x00\x01"s + std::string(64, 'x')},
        {"largest length", "\xff\xff\xff\xff"s},
        {"payload shorter than its header", "\x00\x00\x00\x03\x00\x00\x00"s},
        {"unknown flag",
         "\x00\x00\x00\x0d"s + std::string(8, '\0') + "\x02"s + std::string(4, '\0')},
        {"trailing byte", "\x00\x00\x00\x0e"s + std::string(13, '\0') + "x"},
        {"entry longer than the frame", "\x00\x00\x00\x16"s + std::string(9, '\0') +
                                            "\x00\x00\x00\x01"s + "\x00\x00\x00\x01"s + "k" +
                                            "\x00\x00\x00\x09"s},
        {"random bytes", "\x00\x00\x00\x40"s + randomBytes(64, 7)},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Taken before connecting, because the cases log the same texts and a line from an earlier
        // case must not satisfy the waits below.
        const std::size_t mark = helper.lineCount();
        const int fd = connectGreeted(helper.socketPath());
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, entry.bytes.data(), entry.bytes.size()),
                  static_cast<ssize_t>(entry.bytes.size()));
        EXPECT_TRUE(closedByHelper(fd));
        close(fd);
        EXPECT_TRUE(helper.waitForLine("malformed frame", mark));
        EXPECT_TRUE(helper.waitForLine("Invalid XPC connection", mark));
        expectStillServing();
    }
}

TEST_F(RobustnessTest, ClientsThatStopHalfwayHoldUpNobodyElse) {
    // A whole request of 34 bytes: the prefix says 0x1e, or 30, made up of id 8, flags 1, count 4,
    // key length 4, "request" 7, value length 4 and value 2.
    const std::string version = "\x00\x00\x00\x1e"s + std::string(7, '\0') + "\x01"s + "\x00"s +
                                "\x00\x00\x00\x01"s + "\x00\x00\x00\x07"s + "request" +
                                "\x00\x00\x00\x02"s + "\x08\x00"s;
    // Half a frame, then the write side closed; half a frame left open;
    // a lone byte of a length prefix left open.
    const int halfClosed = connectGreeted(helper.socketPath());
    ASSERT_EQ(write(halfClosed, version.data(), 10), 10);
    // Ends only the sending direction, so the helper sees the stream stop inside a frame while
    // this side can still read the close.
    shutdown(halfClosed, SHUT_WR);
    const int halfOpen = connectGreeted(helper.socketPath());
    // Twenty bytes cover the prefix, id, flags and count, 17 in all, and three of the four bytes
    // of the key length.
    ASSERT_EQ(write(halfOpen, version.data(), 20), 20);
    const int prefixOnly = connectGreeted(helper.socketPath());
    ASSERT_EQ(write(prefixOnly, version.data(), 1), 1);

    EXPECT_TRUE(closedByHelper(halfClosed));
    expectStillServing();

    // The open one is still waited for: its frame completes and is answered.
    ASSERT_EQ(write(halfOpen, version.data() + 20, version.size() - 20),
              static_cast<ssize_t>(version.size() - 20));
    char reply[64];
    EXPECT_GT(recv(halfOpen, reply, sizeof reply, 0), 4);
    for (const int fd : {halfClosed, halfOpen, prefixOnly}) {
        close(fd);
    }
    expectStillServing();
}

TEST_F(RobustnessTest, ASignatureFileThatIsAFifoFreezesNothing) {
    const std::string copy = helper.homeDirectory() + "/probe";
    std::filesystem::copy_file(std::string(KAVRIN_PROBE_DIR) + "/probe_unsigned", copy);
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
    // helper that simply opened the signature would hang.
    ASSERT_EQ(mkfifo((copy + ".sig").c_str(), 0644), 0);
    const std::size_t mark = helper.lineCount();
    FILE* probe = popen((copy + " " + helper.socketPath() + " 0800").c_str(), "r");
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(helper.waitForLine("is not a regular file", mark));
    pclose(probe);
    expectStillServing();
    // The wait status must show an end by signal, not an exit of the helper's own accord.
    EXPECT_TRUE(WIFSIGNALED(helper.stop()));
}

// The most the helper was ever resident, in KiB.
long residentPeakKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    // Stays -1 when the status file cannot be opened or has no such entry, which the caller's
    // check for a positive peak catches.
    long peak = -1;
    while (status >> word) {
        if (word == "VmHWM:") {
            status >> peak;
        }
    }
    return peak;
}

TEST_F(RobustnessTest, AHugeProgramIsCheckedWithoutBeingLoadedIntoTheHelper) {
    constexpr long kProgramMiB = 192;
    const std::string copy = helper.homeDirectory() + "/huge-probe";
    std::filesystem::copy_file(std::string(KAVRIN_PROBE_DIR) + "/probe_unsigned", copy);
    // Sparse: it costs no disk, yet every byte of it is read and hashed.
    std::filesystem::resize_file(copy, static_cast<std::uintmax_t>(kProgramMiB) << 20);
    // The temporary stream closes at the end of this statement, so the signature is on disk before
    // the probe starts.
    std::ofstream(copy + ".sig") << "not a signature";
    const std::size_t mark = helper.lineCount();
    FILE* probe = popen((copy + " " + helper.socketPath() + " 0800").c_str(), "r");
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(helper.waitForLine("Refused a client that fails the code-signing", mark));
    pclose(probe);
    // Has to be read while the helper runs, since its /proc entry goes away with it.
    const long peak = residentPeakKiB(helper.pid());
    ASSERT_GT(peak, 0);
    // 192 / 4 * 1024 is 49152 KiB, so the peak must stay under 48 MiB, a quarter of the program's
    // size.
    EXPECT_LT(peak, kProgramMiB / 4 * 1024);
    expectStillServing();
}

TEST_F(RobustnessTest, AClientNoThreadCanBeStartedForIsRefusedAndTheHelperLivesOn) {
    ThreadLimit limit(helper.pid());
    if (!limit.available()) {
        GTEST_SKIP() << "needs root and a pids cgroup hierarchy";
    }
    // The cap comes after the helper is up, so its existing threads stay and only a new one is
    // denied.
    ASSERT_TRUE(limit.capAtCurrent());
    const std::size_t mark = helper.lineCount();
    const int fd = connectRaw(helper.socketPath());
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(closedByHelper(fd));
    close(fd);
    EXPECT_TRUE(helper.waitForLine("no thread to serve it", mark));
    // Lifted before the last check, whose new client needs a thread again.
    ASSERT_TRUE(limit.lift());
    expectStillServing();
}

TEST_F(RobustnessTest, IdleConnectionsOfAnotherUserLockNobodyOut) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "holding connections as another user needs root";
    }
    constexpr int kIdleConnections = 500;
    // The child gives up root before it connects, so other users must be able to pass through this
    // directory.
    std::filesystem::permissions(std::filesystem::path(helper.homeDirectory()).parent_path(),
                                 std::filesystem::perms(0755));
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        close(ready[0]);
        // The child must drop its copy of this write end. Otherwise its read below would never see
        // the end of the pipe when the parent closes its own.
        close(release[1]);
        // The group goes first: once the user is no longer root, the process may not change its
        // group. Setting the real, effective and saved ids leaves no way back.
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) {
            _exit(1);
        }
        int connected = 0;
        for (int i = 0; i < kIdleConnections; ++i) {
            connected += connectRaw(helper.socketPath()) >= 0; // held until this process ends
        }
        [[maybe_unused]] const ssize_t told =
            write(ready[1], connected == kIdleConnections ? "r" : "f", 1);
        char byte;
        [[maybe_unused]] const ssize_t released = read(release[0], &byte, 1);
        _exit(0);
    }
    // With the parent's copy closed, a child that exits early makes the read below return 0 and
    // fail, where it would otherwise hang.
    close(ready[1]);
    close(release[0]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'r') << "the idle connections could not all be made";
    expectStillServing();
    // End of file on this pipe lets the child exit, which closes its 500 connections; waitpid then
    // reaps it.
    close(release[1]);
    waitpid(holder, nullptr, 0);
    close(ready[0]);
}

// Started as systemd starts services, with a soft limit of 1024 open
// descriptors: the full set of peers would use them all, so the helper raises
// the limit as far as the hard limit lets it, and says when that falls short.
TEST(DescriptorLimitTest, TheHelperRaisesASoftLimitTooLowForItsPeers) {
    constexpr std::size_t kNeeded = XpcListener::kDescriptorsNeeded;
    // A hard limit of twice the need lets the soft limit rise to exactly kNeeded. One of 1500
    // stops it there, short of the need, and that must be logged.
    const struct {
        std::size_t hard;
        std::size_t expectedSoft;
        bool shortfallLogged;
    } cases[] = {{kNeeded * 2, kNeeded, false}, {1500, 1500, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hard);
        HelperProcess helper;
        // The prefix has to be set before start, hence no shared fixture here. prlimit executes
        // the command in place, so the pid read below is the helper's own.
        helper.setCommandPrefix(
            {"/usr/bin/prlimit", "--nofile=1024:" + std::to_string(c.hard), "--"});
        ASSERT_TRUE(helper.start());
        std::ifstream limits("/proc/" + std::to_string(helper.pid()) + "/limits");
        std::string line;
        std::size_t soft = 0;
        while (std::getline(limits, line)) {
            if (line.rfind("Max open files", 0) == 0) {
                // The line gives the soft limit first and then the hard one; stoul skips the
                // blanks and stops after the first number.
                soft = std::stoul(line.substr(std::string("Max open files").size()));
            }
        }
        EXPECT_EQ(soft, c.expectedSoft);
        if (c.shortfallLogged) {
            EXPECT_TRUE(helper.waitForLine("fewer than 256 peers may be served"));
        } else {
            EXPECT_EQ(helper.countLines("fewer than 256 peers may be served"), 0u);
        }
    }
}

} // namespace
