// Stored VPN credentials against a real Secret Service (tests/support/keyring).
#include "App/Source/Credentials/StoredCredentials.h"
#include "tests/App/Window/CredentialsFixture.h"

#include <QFile>

#include <sys/stat.h>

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

mode_t settingsFileMode() {
    struct stat info {};
    return stat(QFile::encodeName(QSettings().fileName()).constData(), &info) == 0
               ? info.st_mode & 07777
               : 0;
}

// The file holds the user name and login: under a permissive umask, new or
// left readable by an earlier version, it is the owner's alone after each write.
TEST_F(StoredCredentialsTest, TheSettingsFileStaysPrivateAfterEveryWrite) {
    const mode_t umaskBefore = umask(0);
    QFile::remove(QSettings().fileName());
    StoredCredentials::saveLogin(QStringLiteral("alice"));
    EXPECT_EQ(settingsFileMode(), 0600u) << "a new file";

    ASSERT_EQ(chmod(QFile::encodeName(QSettings().fileName()).constData(), 0644), 0);
    StoredCredentials::saveLogin(QStringLiteral("bob"));
    EXPECT_EQ(settingsFileMode(), 0600u) << "a file an earlier version left readable";

    QSettings().setValue(QStringLiteral("password"), QStringLiteral("s3cret-legacy"));
    ASSERT_TRUE(store.write("password", "from-store"));
    StoredCredentials::savePassword(QStringLiteral("moved"));
    EXPECT_EQ(settingsFileMode(), 0600u) << "after the password left the file";
    EXPECT_EQ(settingOnDisk(QStringLiteral("login")).toString(), QStringLiteral("bob"));
    umask(umaskBefore);
}

} // namespace
