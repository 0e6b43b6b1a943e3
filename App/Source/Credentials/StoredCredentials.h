#pragma once

#include <QString>

#include <functional>
#include <optional>

// The connect view's VPN credentials: the user name under "login" in the user
// defaults, the password as the item "password" in the user's credential store.
// The credential store is never waited for: the password is read with a
// completion, and what this run last saved or read is at hand at once.
class StoredCredentials {
public:
    static void saveLogin(const QString& login);
    static std::optional<QString> loadLogin();

    // Also drops any copy of the password left in the user defaults once the
    // credential store holds it. When the store cannot take it, the password
    // is kept in memory for the rest of the run (logged once) and the store is
    // not asked again.
    static void savePassword(const QString& password);
    // Reads the credential store; `done` runs later on the main thread. A
    // password still found in the user defaults is moved to the credential
    // store on the way (and kept there when the store refuses it).
    static void loadPassword(std::function<void(std::optional<QString>)> done);
    // The password this run last saved or read; nothing before either.
    static std::optional<QString> knownPassword();
};
