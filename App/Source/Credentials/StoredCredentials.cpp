#include "App/Source/Credentials/StoredCredentials.h"

#include "App/Source/Credentials/CredentialStore.h"
#include "ChannelSettings.h"

#include <QSettings>

namespace {

const QString kLoginKey = QStringLiteral("login");
const QString kPassKey = QStringLiteral("password");

CredentialStore credentialStore() {
    return CredentialStore(kAppIdentifier);
}

void removeFromUserDefaults(const QString& key) {
    QSettings settings;
    settings.remove(key);
    settings.sync();
}

} // namespace

void StoredCredentials::saveLogin(const QString& login) {
    QSettings settings;
    settings.setValue(kLoginKey, login);
    settings.sync();
}

std::optional<QString> StoredCredentials::loadLogin() {
    const QVariant value = QSettings().value(kLoginKey);
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.toString();
}

void StoredCredentials::savePassword(const QString& password) {
    credentialStore().write(kPassKey.toStdString(), password.toStdString());
    removeFromUserDefaults(kPassKey);
}

std::optional<QString> StoredCredentials::loadPassword() {
    if (const auto stored = credentialStore().read(kPassKey.toStdString())) {
        return QString::fromStdString(*stored);
    }
    const QVariant legacy = QSettings().value(kPassKey);
    if (!legacy.isValid()) {
        return std::nullopt;
    }
    const QString password = legacy.toString();
    if (credentialStore().write(kPassKey.toStdString(), password.toStdString())) {
        removeFromUserDefaults(kPassKey);
    }
    return password;
}
