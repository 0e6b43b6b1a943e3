#include "Platform/Bundle/Bundle.h"

#include <system_error>

namespace fs = std::filesystem;

const Bundle& Bundle::mainBundle() {
    static const Bundle bundle(fs::read_symlink("/proc/self/exe"));
    return bundle;
}

Bundle::Bundle(const fs::path& executablePath)
    : root_(executablePath.parent_path().parent_path()) {}

fs::path Bundle::resourcePath() const {
    return root_ / "share" / "kavrin";
}

fs::path Bundle::helperPath() const {
    return root_ / "libexec" / "kavrin" / "KavrinHelper";
}

std::optional<std::string> Bundle::pathForResource(const std::string& name) const {
    const fs::path candidate = resourcePath() / name;
    std::error_code error;
    if (name.empty() || fs::path(name).is_absolute() || !fs::exists(candidate, error)) {
        return std::nullopt;
    }
    return candidate.string();
}
