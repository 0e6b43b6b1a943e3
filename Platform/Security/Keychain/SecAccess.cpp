/*
 * Builds the access part of a keychain item: createFromPath() turns an existing path into a
 * trusted application, and create() gathers such paths, in the order given and with duplicates
 * kept, under a description.
 */
#include "Platform/Security/Keychain/SecAccess.h"

#include <filesystem>

std::optional<SecTrustedApplication> SecTrustedApplication::createFromPath(const std::string& path,
                                                                           OSStatus& status) {
    // With an error code exists() does not throw; a path that cannot be examined counts as
    // missing.
    std::error_code code;
    if (!std::filesystem::exists(path, code)) {
        status = errSecNoSuchFile;
        return std::nullopt;
    }
    status = errSecSuccess;
    return SecTrustedApplication{path};
}

SecAccess SecAccess::create(std::string description,
                            const std::vector<SecTrustedApplication>& trusted) {
    SecAccess access{std::move(description), {}};
    for (const SecTrustedApplication& application : trusted) {
        access.trustedApplications.push_back(application.path);
    }
    return access;
}
