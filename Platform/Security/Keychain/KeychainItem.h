#pragma once

#include "Platform/Security/Keychain/SecAccess.h"

#include <cstdint>
#include <optional>
#include <string>

using KeychainItemRef = std::uint64_t;

// The attributes of a generic-password item; any of them may be missing on
// items that others made.
struct KeychainItemAttributes {
    std::optional<std::string> label;
    std::optional<std::string> account;
    std::optional<std::string> service;
    std::optional<std::string> description;

    bool operator==(const KeychainItemAttributes&) const = default;
};

struct KeychainItem {
    KeychainItemRef ref = 0;
    KeychainItemAttributes attributes;
    std::string secret; // raw bytes
    SecAccess access;
};
