#include "App/Source/Credentials/StoredCredentials.h"

#include "App/Source/Credentials/CredentialStore.h"
#include "App/Source/Credentials/PrivateSettings.h"
#include "ChannelSettings.h"
#include "Platform/Log/Log.h"

#include <QSettings>

namespace {

const QString kLoginKey = QStringLiteral("login");
const QString kPassKey = QStringLiteral("password");

CredentialStore credentialStore() {
    return CredentialStore(kAppIdentifier);
}

// The password of this run when the credential store cannot be reached: the
// user can still connect, and the store is not asked again until the next run.
std::optional<QString>& passwordInMemory() {
    static std::optional<QString> password;
    return password;
}

void removeFromUserDefaults(const QString& key) {
    QSettings settings;
    settings.remove(key);
    PrivateSettings::sync(settings);
}

} // namespace

void StoredCredentials::saveLogin(const QString& login) {
    QSettings settings;
    settings.setValue(kLoginKey, login);
    PrivateSettings::sync(settings);
}

std::optional<QString> StoredCredentials::loadLogin() {
    const QVariant value = QSettings().value(kLoginKey);
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.toString();
}

void StoredCredentials::savePassword(const QString& password) {
    if (!passwordInMemory() &&
        credentialStore().write(kPassKey.toStdString(), password.toStdString())) {
        removeFromUserDefaults(kPassKey);
        return;
    }
    if (!passwordInMemory()) {
        Log::line("Password not saved: the credential store cannot be reached; it is kept for "
                  "this run only");
    }
    passwordInMemory() = password;
}

std::optional<QString> StoredCredentials::loadPassword() {
    if (passwordInMemory()) {
        return passwordInMemory();
    }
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
