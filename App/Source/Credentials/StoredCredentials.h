#pragma once

#include <optional>

#include <QString>

// The connect view's VPN credentials: the user name under "login" in the user
// defaults, the password as the item "password" in the user's credential store.
class StoredCredentials {
public:
    static void saveLogin(const QString& login);
    static std::optional<QString> loadLogin();

    // Also drops any copy of the password left in the user defaults. When the
    // credential store cannot be written, the password is kept in memory for
    // the rest of the run (logged once) and the store is not asked again.
    static void savePassword(const QString& password);
    // A password still found in the user defaults is moved to the credential
    // store on the way (and kept there when the store refuses it).
    static std::optional<QString> loadPassword();
};
