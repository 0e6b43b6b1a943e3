/*
 * Routes each saved value by its key: "Password" goes to the credential item, other keys to
 * QSettings. Both forms of load make the same choice, and the one with a completion answers from
 * the event loop for ordinary keys.
 */
#include "App/Screens/Base/SavedValues.h"

#include "App/Source/Credentials/PasswordItems.h"
#include "App/Source/Credentials/PrivateSettings.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTimer>

#include <utility>

namespace {

const QString kPasswordKey = QStringLiteral("Password");

PasswordItem& passwordItem() {
    return PasswordItems::named(kPasswordKey);
}

} // namespace

void SavedValues::save(const QString& key, const std::optional<QString>& value) {
    QSettings settings;
    if (key == kPasswordKey) {
        // A failed write leaves the previous item; the value is kept for this run.
        passwordItem().save(value);
        // Takes away any copy of the password that the plain settings still hold.
        settings.remove(key);
    } else if (value) {
        settings.setValue(key, *value);
    } else {
        settings.remove(key);
    }
    PrivateSettings::sync(settings);
}

std::optional<QString> SavedValues::load(const QString& key) {
    if (key == kPasswordKey) {
        return passwordItem().known();
    }
    const QVariant value = QSettings().value(key);
    // An absent key gives an invalid variant, so a stored empty text still counts as a value.
    return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
}

void SavedValues::load(const QString& key, std::function<void(std::optional<QString>)> done) {
    if (key == kPasswordKey) {
        passwordItem().load(std::move(done));
        return;
    }
    // The value is read now and delivered later, so a save made in between does not change it. The
    // zero timer keeps `done` from running before this call returns.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [value = load(key), done = std::move(done)] { done(value); });
}
