/*
 * Stores a password in a keychain, updating a matching item or adding a new one. The keychain is
 * unlocked first, then its items are listed and compared by label and description. A match is
 * looked up again to get a reference through which it can be changed. An answer of "not found"
 * leads to a new item; other errors are logged and end the call with false.
 */
#include "Helper/VPNConnectionManager/KeychainItems.h"

#include "Platform/Log/Log.h"

#include <optional>

namespace {

constexpr const char* kVPNName = "Kavrin";

} // namespace

const std::vector<std::string>& KeychainItems::trustedAppPaths() {
    static const std::vector<std::string> paths = {
        "/usr/sbin/NetworkManager", "/usr/lib/NetworkManager/nm-l2tp-service",
        "/usr/sbin/xl2tpd",         "/usr/sbin/pppd",
        "/usr/sbin/ipsec",          "/usr/lib/ipsec/charon",
    };
    return paths;
}

KeychainItems::KeychainItems(Keychain keychain) : keychain_(std::move(keychain)) {}

std::vector<SecTrustedApplication> KeychainItems::trustedApps() {
    std::vector<SecTrustedApplication> applications;
    for (const std::string& path : trustedAppPaths()) {
        OSStatus status = errSecSuccess;
        // A program that yields no entry is logged and left out, so the result can be shorter than
        // the path list, or empty.
        if (auto application = SecTrustedApplication::createFromPath(path, status)) {
            applications.push_back(std::move(*application));
        } else {
            Log::notice("SecTrustedApplicationCreateFromPath failed: %d", status);
        }
    }
    return applications;
}

bool KeychainItems::createItem(const std::string& label, const std::string& service,
                               const std::string& account, const std::string& description,
                               const std::string& password) {
    OSStatus status = keychain_.unlock();
    if (status != errSecSuccess) {
        Log::notice("Could not unlock System Keychain: %d", status);
        return false;
    }
    // Only a new item receives this access list; changing an existing one does not pass it on.
    const SecAccess access = SecAccess::create(kVPNName, trustedApps());

    std::vector<KeychainItemAttributes> items;
    status = keychain_.copyMatching(items);
    if (status != errSecSuccess && status != errSecItemNotFound) {
        Log::notice("Failed to copy matching: %d", status);
        return false;
    }
    std::optional<KeychainItemAttributes> existing;
    for (const KeychainItemAttributes& item : items) {
        // Service and account are left out of the comparison because they may differ from the last
        // call: an item stored for service "A" is found for "B" and rewritten to it. The first
        // match wins.
        if (item.label && item.description && *item.label == label &&
            *item.description == description) {
            existing = item;
            break;
        }
    }

    KeychainItemRef ref = 0;
    if (existing) {
        // The lookup needs the old service and account from the listing, since the item still
        // carries those.
        status = keychain_.findGenericPassword(existing->service.value_or(""),
                                               existing->account.value_or(""), ref);
        if (status == errSecItemNotFound) {
            Log::line("Not found item. Creating new");
            // The item vanished after the listing, so the code below creates it instead.
            existing.reset();
        } else if (status != errSecSuccess) {
            Log::notice("Find keychain item failed: %d", status);
            return false;
        }
    }

    // The account comes before the service here, the reverse of this method's parameters.
    const KeychainItemAttributes attributes{label, account, service, description};
    if (existing) {
        status = keychain_.modifyAttributesAndData(ref, attributes, password);
        if (status != errSecSuccess) {
            Log::notice("Modifying Keychain item failed: %d", status);
            return false;
        }
        return true;
    }
    status = keychain_.createFromContent(attributes, password, access);
    if (status != errSecSuccess) {
        Log::notice("Creating Keychain item failed: %d", status);
        return false;
    }
    return true;
}
