// With a real polkitd on a private system bus, a user that a rules file
// grants the helper's action is served; another user is refused before any
// of its requests is read, and its requests change nothing.
#include "ChannelSettings.h"
#include "tests/Helper/Channel/ProbeRunner.h"
#include "tests/support/helper/HelperProcess.h"
#include "tests/support/polkit/PrivatePolkit.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kGrantedUser = 65534; // "nobody", named in the rules file
constexpr uid_t kOtherUser = 65533;

class PolkitAuthorizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PrivatePolkit::available()) {
            GTEST_SKIP() << "a private polkitd needs root and Debian's polkitd";
        }
        polkit = std::make_unique<PrivatePolkit>(
            fs::temp_directory_path(), std::vector<fs::path>{KAVRIN_POLICY_FILE},
            "polkit.addRule(function(action, subject) {\n"
            "  if (action.id == \"org.kavrin.Kavrin.control-vpn\" && subject.user == "
            "\"nobody\") return polkit.Result.YES;\n});\n");
        std::string error;
        ASSERT_TRUE(polkit->start(error)) << error;
        helper.setEnvironment("DBUS_SYSTEM_BUS_ADDRESS", polkit->busAddress());
        ASSERT_TRUE(helper.start());
    }

    void TearDown() override { helper.stop(); }

    std::unique_ptr<PrivatePolkit> polkit;
    HelperProcess helper;
};

TEST_F(PolkitAuthorizationTest, TheGrantedUserIsServedAndAnotherIsRefusedBeforeAnyRequest) {
    const std::size_t mark = helper.lineCount();
    EXPECT_EQ(probeAs(kGrantedUser, helper.socketPath(), {versionRequest()}),
              "reply 0800120408011000\n");
    EXPECT_EQ(probeAs(kOtherUser, helper.socketPath(), {pathesRequest("refused-user")}),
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
        std::ofstream(record) << kGrantedUser << "\n";
        fs::permissions(root, fs::perms(0755));
        helper.setEnvironment("DBUS_SYSTEM_BUS_ADDRESS", polkit.busAddress());
        helper.setEnvironment("KAVRIN_INSTALL_ROOT", (root / "install").string());
        ASSERT_TRUE(helper.start());

        const std::size_t mark = helper.lineCount();
        EXPECT_EQ(probeAs(kGrantedUser, helper.socketPath(), {versionRequest()}),
                  "reply 0800120408011000\n");
        EXPECT_TRUE(helper.waitForLine(failing.error, mark)) << "the log names what failed";
        EXPECT_EQ(probeAs(kOtherUser, helper.socketPath(), {versionRequest()}), "no reply\n");
        EXPECT_TRUE(helper.waitForLine("uid 65533 did not install the helper", mark));
    }
}

} // namespace
