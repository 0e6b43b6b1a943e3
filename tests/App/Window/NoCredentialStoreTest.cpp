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

} // namespace
