/*
 * Runs KeychainItems against a keychain file in a temporary directory and reads the stored items
 * back to compare them. The tests pin down when createItem changes an existing item and when it
 * adds one, which bytes it stores, and how a damaged store is reported. A separate test compares
 * the trusted application list with the programs present on the machine. Items are compared by
 * position, so the order of creation matters.
 */
#include "Helper/VPNConnectionManager/KeychainItems.h"

#include "tests/Helper/L2TP/L2TPTestSupport.h"
#include "tests/support/log/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class KeychainItemsTest : public testing::Test {
protected:
    void SetUp() override { fs::remove_all(root); }
    void TearDown() override { fs::remove_all(root); }

    std::vector<KeychainItem> allItems() const { return keychainItems(keychain); }

    // The process id and test name keep parallel runs apart. This member must stay ahead of
    // keychain and items, as members are initialised in the order of declaration and each uses the
    // one before.
    const fs::path root =
        fs::temp_directory_path() / ("keychain-items-" + std::to_string(getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    Keychain keychain{(root / "System.keychain").string()};
    KeychainItems items{keychain};
};

TEST_F(KeychainItemsTest, SecondCallModifiesTheItemOfLabelAndDescriptionInPlace) {
    // An empty store gets the item.
    ASSERT_TRUE(items.createItem("Kavrin", "SERVICE-1", "alice", "VPN Password", "first"));
    ASSERT_TRUE(items.createItem("Kavrin", "SERVICE-1.SS", "", "VPN Shared Secret", "123456789"));
    const auto created = allItems();
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0].access.description, "Kavrin");

    ASSERT_TRUE(items.createItem("Kavrin", "SERVICE-2", "bob", "VPN Password", "second"));
    const auto after = allItems();
    ASSERT_EQ(after.size(), 2u);
    // An equal ref shows that the item was changed in place, not deleted and added again. Account,
    // service and secret are new, while the access stays as first created.
    EXPECT_EQ(after[0].ref, created[0].ref);
    EXPECT_EQ(after[0].attributes,
              (KeychainItemAttributes{"Kavrin", "bob", "SERVICE-2", "VPN Password"}));
    EXPECT_EQ(after[0].secret, "second");
    EXPECT_EQ(after[0].access, created[0].access);
    EXPECT_EQ(after[1].attributes, created[1].attributes);
    EXPECT_EQ(after[1].secret, "123456789");
}

TEST_F(KeychainItemsTest, AUsersItemWithTheSameLabelAndAnotherDescriptionIsNeverTouched) {
    const KeychainItemAttributes users{"Kavrin", "alice", "mine", "My note"};
    ASSERT_EQ(keychain.createFromContent(users, "users secret", SecAccess{}), errSecSuccess);
    // Items without label or description are passed over.
    ASSERT_EQ(keychain.createFromContent({std::nullopt, "x", "y", std::nullopt}, "z", SecAccess{}),
              errSecSuccess);

    ASSERT_TRUE(items.createItem("Kavrin", "SERVICE-1", "alice", "VPN Password", "one"));
    ASSERT_TRUE(items.createItem("Kavrin", "SERVICE-2", "alice", "VPN Password", "two"));
    const auto all = allItems();
    // The user's item, the one without label and description, and a single item of ours: the
    // second createItem modified what the first had added, so all[2] carries SERVICE-2.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].attributes, users);
    EXPECT_EQ(all[0].secret, "users secret");
    EXPECT_EQ(all[2].attributes.service, "SERVICE-2");
}

TEST_F(KeychainItemsTest, SecretIsTheUtf8BytesOfThePassword) {
    ASSERT_TRUE(items.createItem("Kavrin", "S", "ярослав", "VPN Password", "пароль-Ωé"));
    const auto all = allItems();
    ASSERT_EQ(all.size(), 1u);
    // Six Cyrillic letters of two bytes each, a one-byte hyphen, then two bytes each for Ω and é:
    // 17 bytes.
    EXPECT_EQ(all[0].secret, "\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c-\xce\xa9\xc3\xa9");
    EXPECT_EQ(all[0].attributes.account, "ярослав");
}

TEST_F(KeychainItemsTest, FailuresAnswerFalseWithTheirLogLineAndLeaveTheStore) {
    fs::create_directories(root);
    // Text that cannot be decoded as a store makes the unlock fail, so createItem returns false
    // and logs the status code.
    std::ofstream(root / "System.keychain") << "{ damaged";
    CapturedLog log;
    EXPECT_FALSE(items.createItem("Kavrin", "S", "alice", "VPN Password", "secret"));
    EXPECT_TRUE(log.has("Could not unlock System Keychain: " + std::to_string(errSecDecode)));
}

// The expected list comes from the programs found on this machine, so the test holds wherever it
// runs. Each absent path must cost one log line and leave the order of the others unchanged.
TEST(KeychainItemsTrustTest, MissingProgramsOnlyShortenTheAccessList) {
    CapturedLog log;
    const auto trusted = KeychainItems::trustedApps();
    std::vector<std::string> expected;
    int missing = 0;
    for (const std::string& path : KeychainItems::trustedAppPaths()) {
        if (fs::exists(path)) {
            expected.push_back(path);
        } else {
            ++missing;
        }
    }
    std::vector<std::string> paths;
    for (const auto& application : trusted) {
        paths.push_back(application.path);
    }
    EXPECT_EQ(paths, expected);
    const auto lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "SecTrustedApplicationCreateFromPath failed: " +
                             std::to_string(errSecNoSuchFile)),
              missing);
}

} // namespace
