#pragma once

#include "Platform/Security/Keychain/KeychainStatus.h"

#include <optional>
#include <string>
#include <vector>

// A program allowed to read an item without asking.
struct SecTrustedApplication {
    std::string path;

    // errSecNoSuchFile when nothing exists at `path`.
    static std::optional<SecTrustedApplication> createFromPath(const std::string& path,
                                                               OSStatus& status);
};

// The access list given to an item when it is created.
struct SecAccess {
    std::string description;
    std::vector<std::string> trustedApplications;

    static SecAccess create(std::string description,
                            const std::vector<SecTrustedApplication>& trusted);
    bool operator==(const SecAccess&) const = default;
};
