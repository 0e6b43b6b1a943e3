// Stored VPN credentials where no Secret Service answers.
#include "App/Source/Credentials/StoredCredentials.h"
#include "tests/App/Window/CredentialsFixture.h"

namespace {

using NoCredentialStoreTest = CredentialsFixture;

TEST_F(NoCredentialStoreTest, UnreadableStoreMeansNoPasswordAndLosesNothing) {
    EXPECT_FALSE(loadedPassword().has_value());

    QSettings().setValue(QStringLiteral("password"), QStringLiteral("s3cret-legacy"));
    EXPECT_EQ(loadedPassword(), QStringLiteral("s3cret-legacy"));
    settleCredentialStore();
    EXPECT_EQ(settingOnDisk(QStringLiteral("password")).toString(), QStringLiteral("s3cret-legacy"))
        << "a password the store refused was dropped";
    EXPECT_TRUE(logMentions("Cannot write password to the credential store"));
    EXPECT_FALSE(logMentions("s3cret-legacy"));
}

// Each process of this test program runs one test (ctest), so the password kept
// in memory starts empty.
TEST_F(NoCredentialStoreTest, ATypedPasswordIsKeptForTheRunAndTheFailureLoggedOnce) {
    StoredCredentials::savePassword(QStringLiteral("p"));
    StoredCredentials::savePassword(QStringLiteral("p4ss"));
    EXPECT_EQ(loadedPassword(), QStringLiteral("p4ss"));
    StoredCredentials::savePassword(QStringLiteral("p4ss!"));
    EXPECT_EQ(loadedPassword(), QStringLiteral("p4ss!"));
    EXPECT_FALSE(settingOnDisk(QStringLiteral("password")).isValid());
    EXPECT_EQ(log.countContaining("Password not saved"), 1U);
    EXPECT_FALSE(logMentions("p4ss"));
}

} // namespace
