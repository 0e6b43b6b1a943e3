// With a real polkitd on a private system bus, a user that a rules file
// grants the helper's action is served; another user is refused before any
// of its requests is read, and its requests change nothing.
#include "ChannelSettings.h"
#include "tests/Helper/Channel/PolkitServedHelper.h"
#include "tests/Helper/Channel/ProbeRunner.h"
#include "tests/support/helper/HelperProcess.h"
#include "tests/support/polkit/PrivatePolkit.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class PolkitAuthorizationTest : public PolkitServedHelperTest<> {
protected:
    PolkitAuthorizationTest() : PolkitServedHelperTest(KAVRIN_HELPER_EXECUTABLE) {}
};

TEST_F(PolkitAuthorizationTest, TheGrantedUserIsServedAndAnotherIsRefusedBeforeAnyRequest) {
    const std::size_t mark = helper.lineCount();
    EXPECT_EQ(probeAs(PolkitServedHelper::kGrantedUser, helper.socketPath(), {versionRequest()}),
              "reply 0800120408011000\n");
    EXPECT_EQ(probeAs(PolkitServedHelper::kOtherUser, helper.socketPath(),
                      {pathesRequest("refused-user")}),
              "no reply\n");
    EXPECT_TRUE(helper.waitForLine("Refused a client that is not authorized", mark));
    // The one request served is the granted user's, logged before the refusal.
    EXPECT_EQ(helper.countLines("Size:", mark), 1u);
    EXPECT_EQ(helper.countLines("/refused-user/", mark), 0u);
}

// polkitd down but startable on demand: the bus answers an activation error,
// which leaves polkit as unreachable as a missing bus, so the installing user
// is still served, and the log says what failed.
TEST(PolkitActivationTest, APolkitTheBusFailsToStartCountsAsUnreachable) {
    if (!PrivatePolkit::available()) {
        GTEST_SKIP() << "running probes as other users needs root";
    }
    const struct {
        const char* program;
        const char* error;
    } cases[] = {{"/bin/false", "Spawn.ChildExited"}, {"/nonexistent/polkitd", "Spawn.ExecFailed"}};
    for (const auto& failing : cases) {
        SCOPED_TRACE(failing.program);
        PrivatePolkit polkit(fs::temp_directory_path(), {}, "");
        std::string error;
        ASSERT_TRUE(polkit.startOnlyTheBus(failing.program, error)) << error;
        HelperProcess helper;
        const fs::path root = fs::path(helper.homeDirectory()).parent_path();
        const fs::path record = root / "install/etc/kavrin/jobs" /
                                (std::string(kXPCServiceIdentifier) + ".installer-uid");
        fs::create_directories(record.parent_path());
        std::ofstream(record) << PolkitServedHelper::kGrantedUser << "\n";
        fs::permissions(root, fs::perms(0755));
        helper.setEnvironment("DBUS_SYSTEM_BUS_ADDRESS", polkit.busAddress());
        helper.setEnvironment("KAVRIN_INSTALL_ROOT", (root / "install").string());
        ASSERT_TRUE(helper.start());

        const std::size_t mark = helper.lineCount();
        EXPECT_EQ(
            probeAs(PolkitServedHelper::kGrantedUser, helper.socketPath(), {versionRequest()}),
            "reply 0800120408011000\n");
        EXPECT_TRUE(helper.waitForLine(failing.error, mark)) << "the log names what failed";
        EXPECT_EQ(probeAs(PolkitServedHelper::kOtherUser, helper.socketPath(), {versionRequest()}),
                  "no reply\n");
        EXPECT_TRUE(helper.waitForLine("uid 65533 did not install the helper", mark));
    }
}

} // namespace
