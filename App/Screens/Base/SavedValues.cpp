#include "App/Screens/Base/SavedValues.h"

#include "App/Source/Credentials/CredentialStore.h"
#include "App/Source/Credentials/PrivateSettings.h"
#include "ChannelSettings.h"

#include <QSettings>

namespace {

const QString kPasswordKey = QStringLiteral("Password");

CredentialStore credentialStore() {
    return CredentialStore(kAppIdentifier);
}

void removeSetting(const QString& key) {
    QSettings settings;
    settings.remove(key);
    PrivateSettings::sync(settings);
}

} // namespace

void SavedValues::save(const QString& key, const std::optional<QString>& value) {
    if (key != kPasswordKey) {
        QSettings settings;
        if (value) {
            settings.setValue(key, *value);
        } else {
            settings.remove(key);
        }
        PrivateSettings::sync(settings);
        return;
    }
    // A failed write leaves the previous item; the store has logged it.
    credentialStore().write(kPasswordKey.toStdString(), value.value_or(QString()).toStdString());
    removeSetting(kPasswordKey);
}

std::optional<QString> SavedValues::load(const QString& key) {
    if (key != kPasswordKey) {
        const QVariant value = QSettings().value(key);
        return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    }
    if (const auto stored = credentialStore().read(kPasswordKey.toStdString())) {
        return QString::fromStdString(*stored);
    }
    const QVariant legacy = QSettings().value(kPasswordKey);
    if (!legacy.isValid()) {
        return std::nullopt;
    }
    const QString password = legacy.toString();
    // Kept in the settings while the credential store refuses it, so it is not lost.
    if (credentialStore().write(kPasswordKey.toStdString(), password.toStdString())) {
        removeSetting(kPasswordKey);
    }
    return password;
}
