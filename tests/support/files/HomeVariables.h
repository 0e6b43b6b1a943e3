#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// The environment that makes `home` a program's home: HOME names it and the
// settings, data and runtime folders lie inside it, so that none set for the
// run sends what the program keeps elsewhere (without a runtime folder Qt
// makes /tmp/runtime-<user> and leaves it behind).
inline std::vector<std::pair<std::string, std::string>>
homeVariables(const std::filesystem::path& home) {
    return {{"HOME", home.string()},
            {"XDG_CONFIG_HOME", (home / ".config").string()},
            {"XDG_DATA_HOME", (home / ".local" / "share").string()},
            {"XDG_RUNTIME_DIR", (home / ".run").string()}};
}
