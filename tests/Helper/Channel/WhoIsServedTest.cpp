// Who is served besides the signature: the process that connected and no
// other, and, while polkit cannot be asked, root and the installing user only.
#include "ChannelSettings.h"
#include "Platform/Xpc/XpcFrame.h"
#include "Platform/Xpc/XpcSocketIO.h"
#include "Shared/Protocol/MessageCodec.h"
#include "tests/Helper/Channel/ChannelPeer.h"
#include "tests/Helper/Channel/ProbeRunner.h"
#include "tests/support/helper/HelperProcess.h"
#include "tests/support/helper/Hex.h"
#include "tests/support/helper/RawClient.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kInstallingUser = 65534;
constexpr uid_t kOtherUser = 65533;

std::string versionFrame() {
    XpcDictionary message =
        ChannelPeer::dictionary(kavrin::protocol::serialize(ChannelPeer::request(kavrin::VERSION)));
    message.setMessageId(1);
    return xpcframe::encode(message);
}

TEST(WhoIsServedTest, FramesFromAProcessHandedTheSocketEndTheConnection) {
    HelperProcess helper;
    ASSERT_TRUE(helper.start());
    // This signed process connects and passes the check; a child it forks
    // keeps the socket and writes.
    const int fd = connectGreeted(helper.socketPath());
    ASSERT_GE(fd, 0);
    const std::size_t mark = helper.lineCount();
    const pid_t child = fork();
    if (child == 0) {
        const std::string frame = versionFrame();
        _exit(xpcsocket::writeAll(fd, frame) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    char byte;
    timeval bound{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    EXPECT_EQ(recv(fd, &byte, 1, 0), 0) << "the helper answered the other process";
    close(fd);
    EXPECT_TRUE(helper.waitForLine("came from another process", mark));
    EXPECT_EQ(helper.countLines("Size:", mark), 0u) << "the frame reached the processor";
}

// Before its start: `helper` was installed by kInstallingUser, and has no system bus to ask polkit
// on.
void installedByWithoutPolkit(HelperProcess& helper) {
    const fs::path root = fs::path(helper.homeDirectory()).parent_path();
    const fs::path record =
        root / "install/etc/kavrin/jobs" / (std::string(kXPCServiceIdentifier) + ".installer-uid");
    fs::create_directories(record.parent_path());
    std::ofstream(record) << kInstallingUser << "\n";
    fs::permissions(record, fs::perms(0644));
    fs::permissions(root, fs::perms(0755));
    helper.setEnvironment("KAVRIN_INSTALL_ROOT", (root / "install").string());
    helper.setEnvironment("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (root / "no-bus").string());
}

TEST(WhoIsServedTest, WithoutPolkitOnlyRootAndTheInstallingUserAreServed) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "running probes as other users needs root";
    }
    HelperProcess helper;
    installedByWithoutPolkit(helper);
    ASSERT_TRUE(helper.start());

    const std::size_t mark = helper.lineCount();
    EXPECT_EQ(probeAs(kInstallingUser, helper.socketPath(), {versionRequest()}),
              "reply 0800120408011000\n");
    EXPECT_EQ(probeAs(kOtherUser, helper.socketPath(), {versionRequest()}), "no reply\n");
    EXPECT_TRUE(helper.waitForLine("uid 65533 did not install the helper", mark));
    // The one request served is the installing user's, logged before the refusal.
    EXPECT_EQ(helper.countLines("Size:", mark), 1u);
    ChannelPeer rootPeer(helper.socketPath());
    EXPECT_TRUE(rootPeer.ask(ChannelPeer::request(kavrin::VERSION)));
}

} // namespace
