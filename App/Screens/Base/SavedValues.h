#pragma once

#include <QString>

#include <optional>

// The classic screens' saved values: every key in the user settings, written
// to disk at once, except "Password", which lives in the user's credential
// store under the application's service (beside the connect view's
// "password"). A "Password" left in the user settings by an earlier version is
// moved into the credential store the first time it is read.
class SavedValues {
public:
    // A missing value removes the key.
    static void save(const QString& key, const std::optional<QString>& value);
    // Nothing when the key is absent or the credential store cannot be read.
    static std::optional<QString> load(const QString& key);
};
