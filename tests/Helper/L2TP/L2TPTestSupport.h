/*
 * Supplies the L2TP tests with a ready-made server message and a way to list what a keychain
 * holds.
 */
#pragma once

#include "Platform/Security/Keychain/Keychain.h"
#include "Shared/Protocol/Xpc.pb.h"

#include <string>
#include <vector>

inline kavrin::Server makeL2TPServer(const std::string& login, const std::string& password) {
    kavrin::Server server;
    server.set_id(1);
    server.set_country("Germany");
    server.set_name("Germany");
    server.set_dns("de.vpn.example");
    server.set_port(1701);
    server.set_protocol(kavrin::L2TP);
    server.set_login(login);
    server.set_password(password);
    return server;
}

// The items of a small keychain, in store order.
inline std::vector<KeychainItem> keychainItems(const Keychain& keychain) {
    std::vector<KeychainItem> items;
    // Tries references 1 to 9 and skips those that do not answer; an item stored under 10 or
    // higher would not be listed.
    for (KeychainItemRef ref = 1; ref < 10; ++ref) {
        KeychainItem item;
        if (keychain.copyItem(ref, item) == errSecSuccess) {
            items.push_back(item);
        }
    }
    return items;
}
