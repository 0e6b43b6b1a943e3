#pragma once

#include "Platform/Security/Keychain/KeychainItem.h"
#include "Platform/Security/Keychain/KeychainStatus.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The System keychain: a root-only store file (0600, written atomically) of
// generic-password items. Every operation takes the store's file lock, reads
// the whole store and, when it changes anything, writes the whole store, so a
// failure leaves the file as it was.
class Keychain {
public:
    explicit Keychain(std::string path);
    const std::string& path() const { return path_; }

    // Makes sure the store can be used: its folder exists and the file, if
    // present, reads.
    OSStatus unlock() const;
    // The attributes of every item, in store order; errSecItemNotFound when
    // the store holds none.
    OSStatus copyMatching(std::vector<KeychainItemAttributes>& items) const;
    // The first item with this service and account.
    OSStatus findGenericPassword(const std::string& service, const std::string& account,
                                 KeychainItemRef& ref) const;
    // The first item with this service, whatever its account.
    OSStatus findByService(const std::string& service, KeychainItem& item) const;
    OSStatus copyItem(KeychainItemRef ref, KeychainItem& item) const;
    OSStatus modifyAttributesAndData(KeychainItemRef ref, const KeychainItemAttributes& attributes,
                                     std::string_view secret);
    OSStatus createFromContent(const KeychainItemAttributes& attributes, std::string_view secret,
                               const SecAccess& access, KeychainItemRef* created = nullptr);

private:
    // Runs `change` on the decoded items under the lock; writes the store
    // when `change` answers errSecSuccess and `write` is set.
    OSStatus withItems(bool write,
                       const std::function<OSStatus(std::vector<KeychainItem>&)>& change) const;

    std::string path_;
};
