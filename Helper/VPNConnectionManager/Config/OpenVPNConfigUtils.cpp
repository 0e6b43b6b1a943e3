/*
 * Keeps the helper's working folder and manages in it the two files of one openvpn connection. The
 * constructor creates the folder or leaves its path absent, and without it writing and removing
 * log a message and fail. Writing first puts the server's values through checks of characters,
 * lengths and port, and touches the disk only when all three pass.
 */
#include "Helper/VPNConnectionManager/Config/OpenVPNConfigUtils.h"

#include "Helper/VPNConnectionManager/Config/ConfigValueCheck.h"
#include "Helper/VPNConnectionManager/Config/OpenVPNConfigTemplate.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Lifetime/SharedInstance.h"
#include "Platform/Log/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

constexpr char kNoDirError[] = "no app support directory";

std::optional<std::string> createdDir(std::optional<std::string> dir) {
    if (!dir) {
        Log::notice("Failed to create '%s' dir: %s", "", "no home folder");
        return std::nullopt;
    }
    std::error_code error;
    std::filesystem::create_directories(*dir, error);
    // Only the error code tells a failure: create_directories() also returns false for a folder
    // that is already there.
    if (error) {
        Log::notice("Failed to create '%s' dir: %s", dir->c_str(), error.message().c_str());
        return std::nullopt;
    }
    Log::notice("App support directory: %s", dir->c_str());
    return dir;
}

const char* transportWord(kavrin::Protocol protocol) {
    switch (protocol) {
    case kavrin::TCP:
        return "tcp";
    case kavrin::UDP:
        return "udp";
    default:
        return "";
    }
}

} // namespace

OpenVPNConfigUtils& OpenVPNConfigUtils::sharedUtils() {
    return SharedInstance<OpenVPNConfigUtils>::current();
}

OpenVPNConfigUtils::OpenVPNConfigUtils(std::optional<std::string> appSupportDir)
    : appSupportDir_(createdDir(std::move(appSupportDir))) {}

const std::optional<std::string>& OpenVPNConfigUtils::appSupportDir() const {
    return appSupportDir_;
}

std::optional<std::string> OpenVPNConfigUtils::writeServerConfigs(const kavrin::Server& server) {
    // "up" holds the login on its first line and the password on its second, so a line break
    // inside the login would turn the rest of it into the password.
    if (const char* field = refusedServerField(server)) {
        Log::notice(
            "Refused to write config files: the server's %s holds a character they cannot take",
            field);
        return std::nullopt;
    }
    std::size_t limit = 0;
    if (const char* field = overlongServerField(server, limit)) {
        Log::notice("Refused to write config files: the server's %s is beyond its bound of %zu",
                    field, limit);
        return std::nullopt;
    }
    if (!isPortNumber(server.port())) {
        Log::notice("Refused to write config files: the server's port %d is no port number",
                    server.port());
        return std::nullopt;
    }
    const std::string configPath = pathOf(kConfigFilename);
    const std::string upPath = pathOf(kUPFilename);
    // The first member of each pair is a reference, so the two path strings must outlive this
    // array.
    const std::pair<const std::string&, std::string> files[] = {
        {configPath,
         openVPNConfigText(server.dns(), server.port(), transportWord(server.protocol()))},
        {upPath, server.login() + "\n" + server.password()},
    };
    for (const auto& [path, text] : files) {
        std::string error = kNoDirError;
        // The folder is tested first, so no file is written under a bare name, and `error` then
        // still holds its preset text for the log.
        if (!appSupportDir_ || !writeFileAtomic(path, text, 0600, error)) {
            Log::notice("Failed to write '%s' config file: %s", path.c_str(), error.c_str());
            return std::nullopt;
        }
    }
    return configPath;
}

// Without a folder this gives the bare file name, which serves only the log messages.
std::string OpenVPNConfigUtils::pathOf(const char* filename) const {
    return appSupportDir_ ? *appSupportDir_ + "/" + filename : filename;
}

bool OpenVPNConfigUtils::removeConfigs() {
    bool removedBoth = true;
    // A failure does not end the loop, so the credentials in "up" are removed even when "cfg"
    // could not be. A file that is already gone counts as a failure too.
    for (const char* name : {kConfigFilename, kUPFilename}) {
        const std::string path = pathOf(name);
        if (appSupportDir_ && unlink(path.c_str()) == 0) {
            continue;
        }
        Log::notice("Failed to remove '%s' config file: %s", path.c_str(),
                    appSupportDir_ ? std::strerror(errno) : kNoDirError);
        removedBoth = false;
    }
    return removedBoth;
}
