/*
 * Implements the keychain operations as small callbacks over a decoded list of items. withItems()
 * does the shared work of locking, reading, decoding and, for changes, writing back, so each
 * operation only searches or edits the vector. Nothing is cached between calls: each one sees the
 * store as it is on disk at that moment.
 */
#include "Platform/Security/Keychain/Keychain.h"

#include "Platform/Security/Keychain/KeychainItemCodec.h"
#include "Platform/StoreFile/FileLock.h"
#include "Platform/StoreFile/JsonStoreFile.h"

#include <algorithm>

Keychain::Keychain(std::string path) : path_(std::move(path)) {}

OSStatus
Keychain::withItems(bool write,
                    const std::function<OSStatus(std::vector<KeychainItem>&)>& change) const {
    const JsonStoreFile file(path_);
    std::string error;
    if (!file.prepareFolder(error)) {
        return errSecNoSuchKeychain;
    }
    // Taken before the read and held across the write, so that two writers cannot both start from
    // the same contents and lose one of the changes.
    FileLock lock(file.lockPath());
    if (!lock.lock()) {
        return errSecIO;
    }
    nlohmann::json document;
    if (!file.read(document, error)) {
        return errSecDecode;
    }
    std::vector<KeychainItem> items;
    // A document without "items" counts as a store with no items.
    const nlohmann::json entries = document.value("items", nlohmann::json::array());
    if (!entries.is_array()) {
        return errSecDecode;
    }
    for (const nlohmann::json& entry : entries) {
        KeychainItem item;
        // One undecodable entry fails the whole operation. Skipping it instead would drop it from
        // the file at the next write.
        if (!KeychainItemCodec::decode(entry, item)) {
            return errSecDecode;
        }
        items.push_back(std::move(item));
    }
    const OSStatus status = change(items);
    // Edits made by a callback that fails exist only in memory and vanish here.
    if (status != errSecSuccess || !write) {
        return status;
    }
    nlohmann::json written = nlohmann::json::array();
    for (const KeychainItem& item : items) {
        written.push_back(KeychainItemCodec::encode(item));
    }
    // Only "items" is replaced, so other members of the document survive the rewrite.
    document["items"] = std::move(written);
    return file.write(document, error) ? errSecSuccess : errSecIO;
}

// The callback does nothing; the reading and decoding done around it are the check.
OSStatus Keychain::unlock() const {
    return withItems(false, [](std::vector<KeychainItem>&) { return errSecSuccess; });
}

OSStatus Keychain::copyMatching(std::vector<KeychainItemAttributes>& found) const {
    return withItems(false, [&](std::vector<KeychainItem>& items) {
        // Cleared inside the callback, so when the store cannot be read the caller's vector stays
        // as it was.
        found.clear();
        for (const KeychainItem& item : items) {
            found.push_back(item.attributes);
        }
        return found.empty() ? errSecItemNotFound : errSecSuccess;
    });
}

OSStatus Keychain::findGenericPassword(const std::string& service, const std::string& account,
                                       KeychainItemRef& ref) const {
    return withItems(false, [&](std::vector<KeychainItem>& items) {
        for (const KeychainItem& item : items) {
            if (item.attributes.service.value_or("") == service &&
                item.attributes.account.value_or("") == account) {
                ref = item.ref;
                return errSecSuccess;
            }
        }
        return errSecItemNotFound;
    });
}

OSStatus Keychain::findByService(const std::string& service, KeychainItem& found) const {
    return withItems(false, [&](std::vector<KeychainItem>& items) {
        for (const KeychainItem& item : items) {
            // An item without a service never matches, since an empty optional is unequal to any
            // string.
            if (item.attributes.service == service) {
                found = item;
                return errSecSuccess;
            }
        }
        return errSecItemNotFound;
    });
}

OSStatus Keychain::copyItem(KeychainItemRef ref, KeychainItem& found) const {
    return withItems(false, [&](std::vector<KeychainItem>& items) {
        for (const KeychainItem& item : items) {
            if (item.ref == ref) {
                found = item;
                return errSecSuccess;
            }
        }
        return errSecItemNotFound;
    });
}

// Replaces all attributes at once: one left unset in `attributes` is removed from the item, not
// kept. The item's ref and access stay the same. An unknown ref writes nothing.
OSStatus Keychain::modifyAttributesAndData(KeychainItemRef ref,
                                           const KeychainItemAttributes& attributes,
                                           std::string_view secret) {
    return withItems(true, [&](std::vector<KeychainItem>& items) {
        for (KeychainItem& item : items) {
            if (item.ref == ref) {
                item.attributes = attributes;
                item.secret = std::string(secret);
                return errSecSuccess;
            }
        }
        return errSecItemNotFound;
    });
}

OSStatus Keychain::createFromContent(const KeychainItemAttributes& attributes,
                                     std::string_view secret, const SecAccess& access,
                                     KeychainItemRef* created) {
    return withItems(true, [&](std::vector<KeychainItem>& items) {
        // One above the highest ref in use, so gaps are not filled: refs 1, 2 and 5 give 6, and an
        // empty store gives 1. 0, the default of KeychainItem, is thus not handed out.
        KeychainItemRef next = 1;
        for (const KeychainItem& item : items) {
            next = std::max(next, item.ref + 1);
        }
        items.push_back(KeychainItem{next, attributes, std::string(secret), access});
        // Set before the store is written, so the value counts only when the call returns
        // errSecSuccess.
        if (created) {
            *created = next;
        }
        return errSecSuccess;
    });
}
