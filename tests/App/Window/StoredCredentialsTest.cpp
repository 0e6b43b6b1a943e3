// Stored VPN credentials against a real Secret Service (tests/support/keyring).
#include "App/Source/Credentials/StoredCredentials.h"
#include "tests/App/Window/CredentialsFixture.h"
#include "tests/support/keyring/KeyringItems.h"

#include <QFile>

#include <sys/stat.h>

namespace {

using StoredCredentialsTest = CredentialsFixture;

// Reads the value back through a separate QSettings on the same file, with no sync or event loop
// run in between.
TEST_F(StoredCredentialsTest, LoginIsWrittenThroughAtOnce) {
    EXPECT_FALSE(StoredCredentials::loadLogin().has_value());
    StoredCredentials::saveLogin(QStringLiteral("alice"));
    EXPECT_EQ(settingOnDisk(QStringLiteral("login")).toString(), QStringLiteral("alice"));
    StoredCredentials::saveLogin(QString());
    // A saved empty login is still a value: an optional holding nothing would not equal QString().
    EXPECT_EQ(StoredCredentials::loadLogin(), QString());
}

TEST_F(StoredCredentialsTest, TheStoresItemWinsOverAnOldDefaultsCopy) {
    ASSERT_TRUE(KeyringItems::write("password", "from-store"));
    // Both places hold a password, with different texts, so the answer shows which one was used.
    QSettings().setValue(QStringLiteral("password"), QStringLiteral("s3cret-legacy"));

    EXPECT_EQ(loadedPassword(), QStringLiteral("from-store"));
    EXPECT_EQ(StoredCredentials::knownPassword(), QStringLiteral("from-store"));
    // Waits for pending store calls, so that a late write of the old copy over the item would be
    // seen by the next check.
    settleCredentialStore();
    EXPECT_EQ(KeyringItems::read("password"), std::optional<std::string>("from-store"));
}

TEST_F(StoredCredentialsTest, MovesAFoundPasswordAndRemovesIt) {
    QSettings().setValue(QStringLiteral("password"), QStringLiteral("s3cret-legacy"));
    // Puts the copy in the file first, so that its absence later shows a removal and not a write
    // still to come.
    QSettings().sync();

    EXPECT_EQ(loadedPassword(), QStringLiteral("s3cret-legacy"));
    settleCredentialStore();
    EXPECT_EQ(KeyringItems::read("password"), std::optional<std::string>("s3cret-legacy"));
    // The copy may go once the store has the password, which is why this is checked after the
    // store has settled.
    EXPECT_FALSE(settingOnDisk(QStringLiteral("password")).isValid());

    // Loading still works with the settings copy gone.
    EXPECT_EQ(loadedPassword(), QStringLiteral("s3cret-legacy"));
    EXPECT_FALSE(logMentions("s3cret-legacy"));
}

TEST_F(StoredCredentialsTest, SavingReplacesTheItemAndDropsAnyDefaultsCopy) {
    QSettings().setValue(QStringLiteral("password"), QStringLiteral("old-copy"));
    StoredCredentials::savePassword(QStringLiteral("first"));
    StoredCredentials::savePassword(QStringLiteral("second"));
    // The newest password is known at once, before the store has carried out either write.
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
        // Follows the load in the same call, with no return to the event loop between them, so the
        // save comes while the read is under way.
        StoredCredentials::savePassword(QStringLiteral("typed"));
    });
    // The load's own callback gets the typed password too, not the "before" that the store held
    // when it was asked.
    EXPECT_EQ(answer, QStringLiteral("typed"));
    settleCredentialStore();
    EXPECT_EQ(KeyringItems::read("password"), std::optional<std::string>("typed"));
}

// Gives the permission bits without the file type, so a regular file of mode 0100600 gives 0600. A
// failed stat gives 0, which fails a comparison with 0600.
mode_t settingsFileMode() {
    struct stat info {};
    return stat(QFile::encodeName(QSettings().fileName()).constData(), &info) == 0
               ? info.st_mode & 07777
               : 0;
}

// The file holds the user name and login: under a permissive umask, new or
// left readable by an earlier version, it is the owner's alone after each write.
TEST_F(StoredCredentialsTest, TheSettingsFileStaysPrivateAfterEveryWrite) {
    // With no umask to strip bits, a file created with the usual 0666 would stay readable by
    // everyone, so 0600 must come from the code that writes.
    const mode_t umaskBefore = umask(0);
    QFile::remove(QSettings().fileName());
    StoredCredentials::saveLogin(QStringLiteral("alice"));
    EXPECT_EQ(settingsFileMode(), 0600u) << "a new file";

    // Widens the existing file by hand; the next save has to narrow it again, not just keep the
    // mode it finds.
    ASSERT_EQ(chmod(QFile::encodeName(QSettings().fileName()).constData(), 0644), 0);
    StoredCredentials::saveLogin(QStringLiteral("bob"));
    EXPECT_EQ(settingsFileMode(), 0600u) << "a file an earlier version left readable";

    // Sets up the third kind of write: savePassword() changes this file only by taking the old
    // password copy out of it.
    QSettings().setValue(QStringLiteral("password"), QStringLiteral("s3cret-legacy"));
    ASSERT_TRUE(KeyringItems::write("password", "from-store"));
    StoredCredentials::savePassword(QStringLiteral("moved"));
    settleCredentialStore();
    EXPECT_FALSE(settingOnDisk(QStringLiteral("password")).isValid());
    EXPECT_EQ(settingsFileMode(), 0600u) << "after the password left the file";
    // Removing the password must leave the other settings in place.
    EXPECT_EQ(settingOnDisk(QStringLiteral("login")).toString(), QStringLiteral("bob"));
    umask(umaskBefore);
}

} // namespace
