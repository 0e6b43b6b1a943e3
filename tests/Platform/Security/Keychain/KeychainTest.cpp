/*
 * Exercises a file-backed keychain through its public calls, plus the lookup of trusted
 * applications by path. Tests that use a store give Keychain a path inside a fresh temporary
 * folder, create items through it, then check the result by reading items back or by looking at
 * the file itself. The item reference filled in by createFromContent is what later copy, modify
 * and find checks are tied to. Failures are told apart by their OSStatus value, so tests compare
 * exact codes and not just success.
 */
#include "Platform/Security/Keychain/Keychain.h"
#include "tests/support/files/TestFiles.h"
#include "tests/support/files/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class KeychainTest : public testing::Test {
protected:
    std::string storeText() const { return readFile(storePath()); }
    fs::path storePath() const { return root / "lib" / "System.keychain"; }

    static KeychainItemAttributes attributes(std::string service) {
        return {"Kavrin", "alice", std::move(service), "VPN Password"};
    }

    TestFolder folder;
    // Initialized from folder, so it has to stay declared after it: members are set up in
    // declaration order.
    const fs::path root = folder.path();
};

TEST_F(KeychainTest, CreatedItemsReadBackWithSecretBytesAndAccessList) {
    Keychain keychain(storePath());
    ASSERT_EQ(keychain.unlock(), errSecSuccess);
    std::string everyByte;
    // The counter is an int because a char could not reach 256 and the loop would not end. The
    // result holds each byte value once, including the zero byte and values above 127, so storage
    // that stops at a zero or assumes text would fail the comparison below.
    for (int byte = 0; byte < 256; ++byte) {
        everyByte += static_cast<char>(byte);
    }
    const SecAccess access{"Kavrin", {"/usr/sbin/pppd"}};
    KeychainItemRef first = 0;
    KeychainItemRef second = 0;
    ASSERT_EQ(keychain.createFromContent(attributes("A"), everyByte, access, &first),
              errSecSuccess);
    // Account and the fourth attribute are absent here, not empty, to check that absence survives
    // the round trip.
    ASSERT_EQ(keychain.createFromContent({"Other", std::nullopt, "B", std::nullopt}, "x",
                                         SecAccess{}, &second),
              errSecSuccess);
    EXPECT_NE(first, second);

    // A second object on the same file sees what the first wrote.
    const Keychain reader(storePath());
    KeychainItem item;
    ASSERT_EQ(reader.copyItem(first, item), errSecSuccess);
    EXPECT_EQ(item.attributes, attributes("A"));
    EXPECT_EQ(item.secret, everyByte);
    EXPECT_EQ(item.access, access);

    std::vector<KeychainItemAttributes> all;
    ASSERT_EQ(reader.copyMatching(all), errSecSuccess);
    ASSERT_EQ(all.size(), 2u);
    // Index 1 is the second item created, so this also relies on matches coming back in creation
    // order.
    EXPECT_FALSE(all[1].account.has_value());

    KeychainItemRef found = 0;
    EXPECT_EQ(reader.findGenericPassword("A", "alice", found), errSecSuccess);
    EXPECT_EQ(found, first);
    EXPECT_EQ(reader.findGenericPassword("A", "bob", found), errSecItemNotFound);
    // An item without an account is found with the empty account.
    EXPECT_EQ(reader.findGenericPassword("B", "", found), errSecSuccess);
    EXPECT_EQ(found, second);
}

TEST_F(KeychainTest, StoreIsOwnerOnlyAndEmptyStoreHasNoMatches) {
    Keychain keychain(storePath());
    std::vector<KeychainItemAttributes> all;
    // Nothing has been created yet, and that is reported as errSecItemNotFound, not as success
    // with an empty list.
    EXPECT_EQ(keychain.copyMatching(all), errSecItemNotFound);
    ASSERT_EQ(keychain.createFromContent(attributes("A"), "secret", SecAccess{}), errSecSuccess);
    struct stat info {};
    ASSERT_EQ(stat(storePath().c_str(), &info), 0);
    // The mask keeps the set-id and sticky bits too, so the mode must be exactly 0600.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(stat(storePath().parent_path().c_str(), &info), 0);
    // Only the group and other bits count for the folder: 0700 passes, while 0750 fails because
    // 0750 & 077 is 050.
    EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST_F(KeychainTest, ModifyReplacesAttributesAndSecretOfThatItemOnly) {
    Keychain keychain(storePath());
    KeychainItemRef kept = 0;
    KeychainItemRef changed = 0;
    ASSERT_EQ(keychain.createFromContent(attributes("A"), "one", SecAccess{"x", {"/p"}}, &changed),
              errSecSuccess);
    ASSERT_EQ(keychain.createFromContent(attributes("B"), "two", SecAccess{}, &kept),
              errSecSuccess);

    // The account is present but empty, which differs from an absent one when attributes are
    // compared.
    const KeychainItemAttributes replaced{"Kavrin", "", "C", "VPN Password"};
    ASSERT_EQ(keychain.modifyAttributesAndData(changed, replaced, "three"), errSecSuccess);

    KeychainItem item;
    ASSERT_EQ(keychain.copyItem(changed, item), errSecSuccess);
    EXPECT_EQ(item.attributes, replaced);
    EXPECT_EQ(item.secret, "three");
    // The modifying call takes no access list, so the one given at creation must still be there.
    EXPECT_EQ(item.access, (SecAccess{"x", {"/p"}}));
    ASSERT_EQ(keychain.copyItem(kept, item), errSecSuccess);
    EXPECT_EQ(item.attributes, attributes("B"));
    EXPECT_EQ(item.secret, "two");
}

TEST_F(KeychainTest, FailuresLeaveTheStoreAsItWas) {
    Keychain keychain(storePath());
    ASSERT_EQ(keychain.createFromContent(attributes("A"), "one", SecAccess{}), errSecSuccess);
    const std::string before = storeText();

    EXPECT_EQ(keychain.modifyAttributesAndData(999, attributes("Z"), "x"), errSecItemNotFound);
    EXPECT_EQ(storeText(), before);

    // A damaged store is reported and never overwritten.
    const std::string damaged = before.substr(0, before.size() / 2);
    // The stream is a temporary that is closed at the end of this statement, so the half-length
    // text is on disk before unlock reads it. Opening it also truncates the file, leaving nothing
    // of the old second half.
    std::ofstream(storePath()) << damaged;
    EXPECT_EQ(keychain.unlock(), errSecDecode);
    EXPECT_EQ(keychain.createFromContent(attributes("B"), "two", SecAccess{}), errSecDecode);
    EXPECT_EQ(storeText(), damaged);
}

TEST_F(KeychainTest, TrustedApplicationNeedsAnExistingPath) {
    OSStatus status = errSecSuccess;
    const auto existing = SecTrustedApplication::createFromPath("/bin/sh", status);
    ASSERT_TRUE(existing.has_value());
    EXPECT_EQ(status, errSecSuccess);
    // The same status variable held success before this call, so the next check proves that a
    // failure overwrites it.
    EXPECT_FALSE(SecTrustedApplication::createFromPath((root / "missing").string(), status));
    EXPECT_EQ(status, errSecNoSuchFile);

    const SecAccess access = SecAccess::create("Kavrin", {*existing});
    EXPECT_EQ(access, (SecAccess{"Kavrin", {"/bin/sh"}}));
}

} // namespace
