// A connection belongs to the process the helper checked, running the program
// it checked, from the check on: bytes written before the check by whatever the
// process ran earlier, bytes written after it executed another program, bytes
// of a process that took its pid, and credentials forged in namespaces of a
// client's own are never served.
#include "Platform/Xpc/XpcFrame.h"
#include "Shared/Protocol/MessageCodec.h"
#include "tests/Helper/Channel/ChannelPeer.h"
#include "tests/Helper/Channel/ProbeRunner.h"
#include "tests/support/helper/HelperProcess.h"
#include "tests/support/helper/Hex.h"
#include "tests/support/helper/RawClient.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kWriter = std::string(KAVRIN_PROBE_DIR) + "/raw_writer";
const std::string kSignedIdle = std::string(KAVRIN_PROBE_DIR) + "/signed_idle";

// A Pathes request whose paths name `marker`, which the helper logs when it serves it.
std::string pathesFrame(const std::string& marker) {
    XpcDictionary message =
        ChannelPeer::dictionary(kavrin::protocol::serialize(pathesRequest(marker)));
    message.setMessageId(1);
    return xpcframe::encode(message);
}

std::string readLine(int fd) {
    std::string line;
    char c = 0;
    while (read(fd, &c, 1) == 1 && c != '\n') {
        line += c;
    }
    return line;
}

bool connectSocket(int fd, const std::string& path) {
    sockaddr_un address;
    return xpcsocket::unixAddress(path, address) &&
           connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

class BoundConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "needs root";
        }
        ASSERT_TRUE(helper.start());
        mark = helper.lineCount();
    }

    HelperProcess helper;
    std::size_t mark = 0;
};

TEST_F(BoundConnectionTest, BytesWrittenBeforeTheProcessExecutedTheSignedProgramAreNotServed) {
    // The helper is held until the unsigned writer has connected, written and
    // executed the signed program, so the check sees only the signed one.
    ASSERT_EQ(kill(helper.pid(), SIGSTOP), 0);
    int output[2];
    int input[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    const std::string frame = toHex(pathesFrame("write-then-exec"));
    const pid_t writer = fork();
    if (writer == 0) {
        dup2(output[1], STDOUT_FILENO);
        dup2(input[0], STDIN_FILENO);
        execl(kWriter.c_str(), "raw_writer", "connect-write-exec", helper.socketPath().c_str(),
              frame.c_str(), kSignedIdle.c_str(), nullptr);
        _exit(127);
    }
    close(output[1]);
    close(input[0]);
    const std::string ready = readLine(output[0]);
    kill(helper.pid(), SIGCONT);
    ASSERT_EQ(ready, "ready") << "the signed program did not start";

    EXPECT_TRUE(helper.waitForLine("sent bytes before it was admitted", mark));
    close(input[1]);
    waitpid(writer, nullptr, 0);
    close(output[0]);
    EXPECT_EQ(helper.countLines("/write-then-exec/", mark), 0u);
}

TEST_F(BoundConnectionTest, AfterTheCheckedProcessExecutesAnotherProgramNothingIsServed) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    int output[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    const std::string frame = toHex(pathesFrame("exec-after-admission"));
    const pid_t client = fork();
    if (client == 0) {
        if (!connectSocket(fd, helper.socketPath()) || !awaitGreeting(fd)) {
            _exit(3);
        }
        dup2(output[1], STDOUT_FILENO);
        const std::string descriptor = std::to_string(fd);
        execl(kWriter.c_str(), "raw_writer", "write-on", descriptor.c_str(), frame.c_str(),
              nullptr);
        _exit(127);
    }
    close(output[1]);
    close(fd);
    EXPECT_EQ(readLine(output[0]), "closed");
    int status = 0;
    waitpid(client, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not admitted before the exec";
    close(output[0]);
    EXPECT_TRUE(helper.waitForLine("no longer runs the program that was checked", mark));
    EXPECT_EQ(helper.countLines("/exec-after-admission/", mark), 0u);
}

TEST_F(BoundConnectionTest, AProcessThatTookTheCheckedPidIsNotServed) {
    // Both processes share this socket: the checked one connects on it.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const pid_t checked = fork();
    if (checked == 0) {
        _exit(connectSocket(fd, helper.socketPath()) && awaitGreeting(fd) ? 0 : 1);
    }
    int status = 0;
    waitpid(checked, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first process was refused";
    // Rewinding a shared namespace's counter would hand other programs' pids out again.
    ASSERT_EQ(getpid(), 1) << "not the first process of a pid namespace of its own";

    // The next pid is set to the checked one's until a child gets it.
    const std::string frame = pathesFrame("reused-pid");
    bool reused = false;
    for (int attempt = 0; attempt < 2000 && !reused; ++attempt) {
        writeFile("/proc/sys/kernel/ns_last_pid", std::to_string(checked - 1));
        const pid_t taker = fork();
        if (taker == 0) {
            const bool same = getpid() == checked;
            if (same) {
                xpcsocket::writeAll(fd, frame);
            }
            _exit(same ? 0 : 1);
        }
        waitpid(taker, nullptr, 0);
        reused = taker == checked;
    }
    ASSERT_TRUE(reused) << "no process got pid " << checked;

    timeval bound{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    char byte = 0;
    const ssize_t got = recv(fd, &byte, 1, 0);
    // Closed, with or without the taker's bytes still unread on the helper's side.
    EXPECT_TRUE(got == 0 || (got < 0 && errno == ECONNRESET))
        << (got > 0 ? "the helper answered the process that took the pid" : "not closed");
    close(fd);
    EXPECT_EQ(helper.countLines("/reused-pid/", mark), 0u);
}

// In a user namespace of its own that owns its pid namespace, a process may
// name any process of that namespace in the credentials its bytes carry.
TEST_F(BoundConnectionTest, CredentialsForgedInANamespaceOfTheClientsOwnAreNotServed) {
    int report[2];
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    const std::string frame = pathesFrame("forged-credentials");
    const std::string socketPath = helper.socketPath();
    const pid_t outer = fork();
    if (outer == 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) {
            _exit(10);
        }
        writeFile("/proc/self/setgroups", "deny");
        writeFile("/proc/self/uid_map", "0 0 1");
        writeFile("/proc/self/gid_map", "0 0 1");
        // Pid 1 of the new namespace connects as the signed program.
        const pid_t first = fork();
        if (first == 0) {
            const int fd = connectRaw(socketPath);
            char outcome = 'x';
            if (fd >= 0 && !awaitGreeting(fd)) {
                outcome = 'r';
            } else if (fd >= 0) {
                const pid_t forger = fork();
                if (forger == 0) {
                    iovec bytes{const_cast<char*>(frame.data()), frame.size()};
                    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))] = {};
                    msghdr message{};
                    message.msg_iov = &bytes;
                    message.msg_iovlen = 1;
                    message.msg_control = control;
                    message.msg_controllen = sizeof control;
                    cmsghdr* header = CMSG_FIRSTHDR(&message);
                    header->cmsg_level = SOL_SOCKET;
                    header->cmsg_type = SCM_CREDENTIALS;
                    header->cmsg_len = CMSG_LEN(sizeof(ucred));
                    const ucred named{1, 0, 0};
                    std::memcpy(CMSG_DATA(header), &named, sizeof named);
                    _exit(sendmsg(fd, &message, MSG_NOSIGNAL) > 0 ? 0 : 1);
                }
                waitpid(forger, nullptr, 0);
                timeval bound{30, 0};
                setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
                char byte = 0;
                outcome = recv(fd, &byte, 1, 0) > 0 ? 'a' : 'n';
            }
            [[maybe_unused]] const ssize_t told = write(report[1], &outcome, 1);
            _exit(0);
        }
        waitpid(first, nullptr, 0);
        _exit(0);
    }
    close(report[1]);
    char outcome = 0;
    ASSERT_EQ(read(report[0], &outcome, 1), 1) << "the namespaced client did not run";
    waitpid(outer, nullptr, 0);
    close(report[0]);
    EXPECT_EQ(outcome, 'r') << "a: the forged bytes were answered; n: admitted, not answered";
    EXPECT_TRUE(helper.waitForLine("in another user namespace", mark));
    EXPECT_EQ(helper.countLines("/forged-credentials/", mark), 0u);
}

} // namespace
