#pragma once

#include "Shared/Channel/ProductFolders.h"

#include <filesystem>
#include <optional>
#include <string>

// Where the application's files lie. The executable sits in <root>/bin (installed)
// or <root>/App (build tree); either way the resources and the helper to install
// lie below <root> in the product's `folders`.
class Bundle {
public:
    // The bundle of the running executable.
    static Bundle mainBundle(const BundleFolders& folders);
    Bundle(const std::filesystem::path& executablePath, const BundleFolders& folders);

    std::filesystem::path resourcePath() const;
    std::filesystem::path helperPath() const;

    // The absolute path of resource `name` (e.g. "ovpn/openvpn"), or nothing
    // when the bundle has no such file.
    std::optional<std::string> pathForResource(const std::string& name) const;

private:
    std::filesystem::path root_;
    BundleFolders folders_;
};
