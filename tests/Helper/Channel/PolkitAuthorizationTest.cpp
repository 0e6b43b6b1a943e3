// With a real polkitd on a private system bus, a user that a rules file
// grants the helper's action is served; another user is refused before any
// of its requests is read, and its requests change nothing.
#include "tests/Helper/Channel/PolkitServedHelper.h"
#include "tests/Helper/Channel/ProbeRunner.h"

#include <gtest/gtest.h>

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

} // namespace
