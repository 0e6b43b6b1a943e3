/*
 * Works out the helper's data folder from the environment, with the password database as a
 * fallback, and tries to create it. With HOME=/root and no XDG_DATA_HOME the result is
 * /root/.local/share/Kavrin.
 */
#include "Helper/Utils/HelperPaths.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr char kAppName[] = "Kavrin";

std::optional<std::string> userDataDir() {
    const char* xdgDataHome = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored, since it would make the folder depend on the current directory.
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
        return std::string(xdgDataHome);
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr) {
        return std::nullopt;
    }
    return std::string(home) + "/.local/share";
}

} // namespace

std::optional<std::string> helperWorkingDirectory() {
    const auto dataDir = userDataDir();
    if (!dataDir) {
        return std::nullopt;
    }
    const std::string folder = *dataDir + "/" + kAppName;
    // A folder that cannot be made is reported by the writer that fails to use it.
    std::error_code ignored;
    // The error_code overload reports failure without throwing.
    std::filesystem::create_directories(folder, ignored);
    return folder;
}
