// Stored VPN credentials against a real Secret Service (tests/support/keyring).
#include "App/Source/Credentials/StoredCredentials.h"
#include "tests/App/Window/CredentialsFixture.h"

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
    ASSERT_TRUE(store.write("password", "from-store"));
    QSettings().setValue(QStringLiteral("password"), QStringLiteral("s3cret-legacy"));

    EXPECT_EQ(StoredCredentials::loadPassword(), QStringLiteral("from-store"));
    EXPECT_EQ(store.read("password"), std::optional<std::string>("from-store"));
}

TEST_F(StoredCredentialsTest, MovesAFoundPasswordAndRemovesIt) {
    QSettings().setValue(QStringLiteral("password"), QStringLiteral("s3cret-legacy"));
    QSettings().sync();

    EXPECT_EQ(StoredCredentials::loadPassword(), QStringLiteral("s3cret-legacy"));
    EXPECT_EQ(store.read("password"), std::optional<std::string>("s3cret-legacy"));
    EXPECT_FALSE(settingOnDisk(QStringLiteral("password")).isValid());

    EXPECT_EQ(StoredCredentials::loadPassword(), QStringLiteral("s3cret-legacy"));
    EXPECT_FALSE(logMentions("s3cret-legacy"));
}

TEST_F(StoredCredentialsTest, SavingReplacesTheItemAndDropsAnyDefaultsCopy) {
    QSettings().setValue(QStringLiteral("password"), QStringLiteral("old-copy"));
    StoredCredentials::savePassword(QStringLiteral("first"));
    StoredCredentials::savePassword(QStringLiteral("second"));

    EXPECT_EQ(store.read("password"), std::optional<std::string>("second"));
    EXPECT_EQ(StoredCredentials::loadPassword(), QStringLiteral("second"));
    EXPECT_FALSE(settingOnDisk(QStringLiteral("password")).isValid());
    EXPECT_FALSE(logMentions("second"));
}

} // namespace
