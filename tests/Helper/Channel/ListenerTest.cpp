// The helper's listening socket: where it lives, what the helper refuses to
// listen on, socket activation, and the end of the process on SIGTERM.
#include "ChannelSettings.h"
#include "tests/Helper/Channel/ChannelPeer.h"
#include "tests/support/helper/HelperProcess.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A helper ended by a signal gives -1, so it can't be mistaken for one that exited with 1 by
// itself.
int exitStatusOf(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}

TEST(HelperListenerTest, CreatesAMissingSocketDirectoryClosedToOthers) {
    HelperProcess helper;
    // rmdir succeeds only on an existing, empty folder, so from here the helper has to create it.
    ASSERT_EQ(rmdir(helper.socketDirectory().c_str()), 0);
    ASSERT_TRUE(helper.start());
    struct stat directory {};
    struct stat socket {};
    ASSERT_EQ(lstat(helper.socketDirectory().c_str(), &directory), 0);
    ASSERT_EQ(lstat(helper.socketPath().c_str(), &socket), 0);
    EXPECT_TRUE(S_ISDIR(directory.st_mode));
    // The mask keeps the set-id and sticky bits too, so 0755 also means that none of those is set.
    EXPECT_EQ(directory.st_mode & 07777, 0755u);
    EXPECT_EQ(directory.st_uid, geteuid());
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    EXPECT_EQ(helper.socketPath(), helper.socketDirectory() + "/" + kXPCServiceIdentifier);
}

TEST(HelperListenerTest, RefusesASocketDirectoryItCannotTrust) {
    const struct {
        const char* name;
        void (*spoil)(const std::string& directory, const std::string& elsewhere);
    } cases[] = {
        {"writable by others",
         [](const std::string& directory, const std::string&) {
             chmod(directory.c_str(), 0777);
         }},
        {"a symlink",
         [](const std::string& directory, const std::string& elsewhere) {
             // symlink fails on a name that exists, so the folder has to go first.
             rmdir(directory.c_str());
             symlink(elsewhere.c_str(), directory.c_str());
         }},
        {"a plain file",
         [](const std::string& directory, const std::string&) {
             rmdir(directory.c_str());
             std::ofstream(directory) << "x";
         }},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        HelperProcess helper;
        entry.spoil(helper.socketDirectory(), helper.homeDirectory());
        EXPECT_FALSE(helper.start());
        EXPECT_TRUE(helper.waitForLine("Failed to create service"));
        EXPECT_EQ(exitStatusOf(helper.kill()), 1);
        // In the symlink case the link leads to the home folder, so a helper that followed it
        // would leave its socket there.
        EXPECT_FALSE(std::filesystem::exists(helper.homeDirectory() + "/" + kXPCServiceIdentifier));
    }
}

TEST(HelperListenerTest, ASecondHelperOnTheSameSocketIsRefused) {
    HelperProcess first;
    ASSERT_TRUE(first.start());
    HelperProcess second;
    second.setEnvironment("KAVRIN_SOCKET_DIR", first.socketDirectory());
    EXPECT_FALSE(second.start());
    EXPECT_EQ(exitStatusOf(second.kill()), 1);

    // The first helper must still answer at its path, which fails if the second one removed or
    // replaced the socket.
    ChannelPeer peer(first.socketPath());
    EXPECT_TRUE(peer.ask(ChannelPeer::request(kavrin::VERSION)));
}

TEST(HelperListenerTest, ServesTheSocketHandedOverBySocketActivation) {
    HelperProcess scratch; // for its temporary folders only
    const std::string path = scratch.homeDirectory() + "/activated";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // string::copy writes no terminator; the zeroed address and the byte held back supply it.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Listening before the fork lets the peer below connect at once: its connection waits in the
    // backlog until the helper accepts it.
    ASSERT_EQ(listen(listening, 8), 0);

    const pid_t child = fork();
    if (child == 0) {
        // Socket activation passes descriptors from number 3 upwards, and LISTEN_PID must name the
        // receiving process. The child sets it after the fork, and exec keeps that pid.
        dup2(listening, 3);
        const std::string pid = std::to_string(getpid());
        setenv("LISTEN_PID", pid.c_str(), 1);
        setenv("LISTEN_FDS", "1", 1);
        // A socket directory it could not use: only the handed-over socket serves.
        setenv("KAVRIN_SOCKET_DIR", "/proc/kavrin-nowhere", 1);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDERR_FILENO);
        execl(KAVRIN_HELPER_EXECUTABLE, KAVRIN_HELPER_EXECUTABLE, nullptr);
        _exit(127);
    }
    // With the parent's copy closed, a child that dies takes the socket with it, and the peer
    // isn't left queued on a listener nobody serves.
    close(listening);
    ChannelPeer peer(path);
    const auto version = peer.ask(ChannelPeer::request(kavrin::VERSION));
    // The child is killed and reaped before the assertion on the reply, which would otherwise
    // return early and leave it running.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->version().majorversion(), 1);
}

TEST(HelperListenerTest, TerminationIsAnnouncedToLivePeersBeforeTheHelperEnds) {
    HelperProcess helper;
    ASSERT_TRUE(helper.start());
    ChannelPeer peer(helper.socketPath());
    // A completed exchange proves that the helper has accepted this connection, so there is a live
    // peer to tell when it stops.
    ASSERT_TRUE(peer.ask(ChannelPeer::request(kavrin::VERSION)));
    const int status = helper.stop();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(helper.countLines("XPC connection terminated"), 1u);
}

} // namespace
