// Stored VPN credentials against a real Secret Service (tests/support/keyring).
#include "App/Source/Credentials/StoredCredentials.h"
#include "tests/App/Window/CredentialsFixture.h"
#include "tests/support/keyring/KeyringItems.h"

namespace {

using StoredCredentialsTest = CredentialsFixture;

TEST_F(StoredCredentialsTest, LoginIsWrittenThroughAtOnce) {
    EXPECT_FALSE(StoredCredentials::loadLogin().has_value());
    StoredCredentials::saveLogin(QStringLiteral("alice"));
    EXPECT_EQ(settingOnDisk(QStringLiteral("login")).toString(), QStringLiteral("alice"));
    StoredCredentials::saveLogin(QString());
    EXPECT_EQ(StoredCredentials::loadLogin(), QString());
}

TEST_F(StoredCredentialsTest, TheStoresItemWinsOverAnOldDefaultsCopy) {
    ASSERT_TRUE(KeyringItems::write("password", "from-store"));
    QSettings().setValue(QStringLiteral("password"), QStringLiteral("s3cret-legacy"));

    EXPECT_EQ(loadedPassword(), QStringLiteral("from-store"));
    EXPECT_EQ(StoredCredentials::knownPassword(), QStringLiteral("from-store"));
    settleCredentialStore();
    EXPECT_EQ(KeyringItems::read("password"), std::optional<std::string>("from-store"));
}

TEST_F(StoredCredentialsTest, MovesAFoundPasswordAndRemovesIt) {
    QSettings().setValue(QStringLiteral("password"), QStringLiteral("s3cret-legacy"));
    QSettings().sync();

    EXPECT_EQ(loadedPassword(), QStringLiteral("s3cret-legacy"));
    settleCredentialStore();
    EXPECT_EQ(KeyringItems::read("password"), std::optional<std::string>("s3cret-legacy"));
    EXPECT_FALSE(settingOnDisk(QStringLiteral("password")).isValid());

    EXPECT_EQ(loadedPassword(), QStringLiteral("s3cret-legacy"));
    EXPECT_FALSE(logMentions("s3cret-legacy"));
}

TEST_F(StoredCredentialsTest, SavingReplacesTheItemAndDropsAnyDefaultsCopy) {
    QSettings().setValue(QStringLiteral("password"), QStringLiteral("old-copy"));
    StoredCredentials::savePassword(QStringLiteral("first"));
    StoredCredentials::savePassword(QStringLiteral("second"));
    EXPECT_EQ(StoredCredentials::knownPassword(), QStringLiteral("second"));

    settleCredentialStore();
    EXPECT_EQ(KeyringItems::read("password"), std::optional<std::string>("second"));
    EXPECT_EQ(loadedPassword(), QStringLiteral("second"));
    EXPECT_FALSE(settingOnDisk(QStringLiteral("password")).isValid());
    EXPECT_FALSE(logMentions("second"));
}

// The user types while the store is still being read at start-up: the read's
// older answer must not come back over what was typed.
TEST_F(StoredCredentialsTest, APasswordSavedWhileTheStoreIsReadWins) {
    ASSERT_TRUE(KeyringItems::write("password", "before"));
    const std::optional<QString> answer = answerOf([](auto done) {
        StoredCredentials::loadPassword(std::move(done));
        StoredCredentials::savePassword(QStringLiteral("typed"));
    });
    EXPECT_EQ(answer, QStringLiteral("typed"));
    settleCredentialStore();
    EXPECT_EQ(KeyringItems::read("password"), std::optional<std::string>("typed"));
}

} // namespace
