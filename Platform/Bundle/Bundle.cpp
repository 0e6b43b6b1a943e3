/*
 * Derives the resource and helper folders from the executable's path by going up two levels:
 * /opt/app/bin/tool gives the root /opt/app.
 */
#include "Platform/Bundle/Bundle.h"

#include <system_error>

namespace fs = std::filesystem;

Bundle Bundle::mainBundle(const BundleFolders& folders) {
    // Throws filesystem_error when the link cannot be read.
    return Bundle(fs::read_symlink("/proc/self/exe"), folders);
}

Bundle::Bundle(const fs::path& executablePath, const BundleFolders& folders)
    : root_(executablePath.parent_path().parent_path()), folders_(folders) {}

fs::path Bundle::resourcePath() const {
    return root_ / folders_.resources;
}

fs::path Bundle::helperPath() const {
    return root_ / folders_.helper;
}

std::optional<std::string> Bundle::pathForResource(const std::string& name) const {
    const fs::path candidate = resourcePath() / name;
    std::error_code error;
    // Joining an absolute name would discard the resource folder, and an empty name would stand
    // for the folder itself. With the error code, a failed lookup counts as missing instead of
    // throwing.
    if (name.empty() || fs::path(name).is_absolute() || !fs::exists(candidate, error)) {
        return std::nullopt;
    }
    return candidate.string();
}
