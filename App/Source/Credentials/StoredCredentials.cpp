#include "App/Source/Credentials/StoredCredentials.h"

#include "App/Source/Credentials/PasswordItem.h"
#include "App/Source/Credentials/PrivateSettings.h"

#include <QSettings>

#include <utility>

namespace {

const QString kLoginKey = QStringLiteral("login");
const QString kPassKey = QStringLiteral("password");

PasswordItem& passwordItem() {
    static PasswordItem item(kPassKey);
    return item;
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
    passwordItem().save(password, [](bool stored) {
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
