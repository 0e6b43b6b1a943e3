#pragma once

#include "Platform/Security/Keychain/Keychain.h"
#include "Platform/Security/Keychain/SecAccess.h"

#include <string>
#include <vector>

// The helper's secrets in the System keychain, read by the system's L2TP
// connection by the names the network service gives. The helper keeps at most
// one item per (label, description) and updates it in place.
class KeychainItems {
public:
    // The programs of the L2TP stack that read the items without asking.
    static const std::vector<std::string>& trustedAppPaths();

    explicit KeychainItems(Keychain keychain);

    // Access-list entries for the programs that exist here, in order.
    static std::vector<SecTrustedApplication> trustedApps();
    // Updates the item of this label and description, or creates it.
    bool createItem(const std::string& label, const std::string& service,
                    const std::string& account, const std::string& description,
                    const std::string& password);

private:
    Keychain keychain_;
};
