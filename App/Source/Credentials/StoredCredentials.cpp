/*
 * Splits the credentials between two places: the login goes through the settings file, the
 * password through the shared PasswordItem, whose answers may come later.
 */
#include "App/Source/Credentials/StoredCredentials.h"

#include "App/Source/Credentials/PasswordItems.h"
#include "App/Source/Credentials/PrivateSettings.h"

#include <QSettings>

#include <utility>

namespace {

const QString kLoginKey = QStringLiteral("login");
const QString kPassKey = QStringLiteral("password");

// The account name equals the settings key, which is how the item finds a copy left in the
// settings.
PasswordItem& passwordItem() {
    return PasswordItems::named(kPassKey);
}

} // namespace

void StoredCredentials::saveLogin(const QString& login) {
    QSettings settings;
    settings.setValue(kLoginKey, login);
    PrivateSettings::sync(settings);
}

std::optional<QString> StoredCredentials::loadLogin() {
    const QVariant value = QSettings().value(kLoginKey);
    // An invalid value means the key is missing; a login saved as empty text is still returned as
    // an empty string.
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.toString();
}

void StoredCredentials::savePassword(const QString& password) {
    passwordItem().save(password, [](bool stored) {
        // The settings copy goes only after the store has confirmed, since until then it may be
        // the only one on disk.
        if (stored) {
            QSettings settings;
            settings.remove(kPassKey);
            PrivateSettings::sync(settings);
        }
    });
}

void StoredCredentials::loadPassword(std::function<void(std::optional<QString>)> done) {
    passwordItem().load(std::move(done));
}

std::optional<QString> StoredCredentials::knownPassword() {
    return passwordItem().known();
}
