// With a real polkitd on a private system bus, a user that a rules file
// grants the helper's action is served; another user is refused before any
// of its requests is read, and its requests change nothing.
#include "tests/Helper/Channel/ProbeRunner.h"
#include "tests/support/helper/HelperProcess.h"
#include "tests/support/polkit/PrivatePolkit.h"

#include <filesystem>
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

} // namespace
