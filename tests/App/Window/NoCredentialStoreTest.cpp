// Stored VPN credentials where no Secret Service answers.
#include "App/Source/Credentials/StoredCredentials.h"
#include "tests/App/Window/CredentialsFixture.h"

namespace {

using NoCredentialStoreTest = CredentialsFixture;

TEST_F(NoCredentialStoreTest, UnreadableStoreMeansNoPasswordAndLosesNothing) {
    EXPECT_FALSE(StoredCredentials::loadPassword().has_value());

    QSettings().setValue(QStringLiteral("password"), QStringLiteral("s3cret-legacy"));
    EXPECT_EQ(StoredCredentials::loadPassword(), QStringLiteral("s3cret-legacy"));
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
    EXPECT_EQ(StoredCredentials::loadPassword(), QStringLiteral("p4ss"));
    EXPECT_FALSE(settingOnDisk(QStringLiteral("password")).isValid());
    int notSaved = 0;
    for (const std::string& line : log.lines()) {
        notSaved += line.find("Password not saved") != std::string::npos ? 1 : 0;
        EXPECT_EQ(line.find("p4ss"), std::string::npos) << line;
    }
    EXPECT_EQ(notSaved, 1);
}

} // namespace
