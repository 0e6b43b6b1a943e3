#pragma once

#include <optional>
#include <string>

// Secrets of one application in the user's credential store (the desktop's
// Secret Service keyring), each item named by an account under the service.
class CredentialStore {
public:
    explicit CredentialStore(std::string service);

    // The secret, or nothing when there is no item or the store cannot be read
    // (the failure is logged).
    std::optional<std::string> read(const std::string& account) const;
    // Creates or replaces the item; on failure the previous item stays and the
    // failure is logged.
    bool write(const std::string& account, const std::string& secret) const;

private:
    std::string service_;
};
