#pragma once

#include <QString>

#include <functional>
#include <optional>

// The classic screens' saved values: every key in the user settings, written
// to disk at once, except "Password", which lives in the user's credential
// store under the application's service (beside the connect view's
// "password"). A "Password" left in the user settings by an earlier version is
// moved into the credential store the first time it is read. The credential
// store is never waited for: "Password" is read with a completion.
class SavedValues {
public:
    // A missing value removes the key (for "Password", the credential store's
    // item).
    static void save(const QString& key, const std::optional<QString>& value);
    // Nothing when the key is absent. For "Password": what this run last saved
    // or read.
    static std::optional<QString> load(const QString& key);
    // Answers later, on the main thread; "Password" once the credential store
    // has answered (nothing when it cannot be read).
    static void load(const QString& key, std::function<void(std::optional<QString>)> done);
};
