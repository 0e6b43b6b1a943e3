#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Where the application's files lie. The executable sits in <root>/bin (installed)
// or <root>/App (build tree); either way the resources are <root>/share/kavrin and
// the helper to install is <root>/libexec/kavrin/KavrinHelper.
class Bundle {
public:
    static const Bundle& mainBundle();
    explicit Bundle(const std::filesystem::path& executablePath);

    std::filesystem::path resourcePath() const;
    std::filesystem::path helperPath() const;

    // The absolute path of resource `name` (e.g. "ovpn/openvpn"), or nothing
    // when the bundle has no such file.
    std::optional<std::string> pathForResource(const std::string& name) const;

private:
    std::filesystem::path root_;
};
