#pragma once

#include "Shared/Protocol/Xpc.pb.h"

#include <optional>
#include <string>

// The helper's working directory and the two files of one OpenVPN connection:
// "cfg" (the openvpn configuration) and "up" (user name and password), both
// readable and writable by their owner only.
class OpenVPNConfigUtils {
public:
    static constexpr const char* kConfigFilename = "cfg";
    static constexpr const char* kUPFilename = "up";

    // The process-wide writer in the helper's working folder, which main() makes.
    static OpenVPNConfigUtils& sharedUtils();

    // Uses and creates `appSupportDir`; absent (or not creatable) leaves the
    // working directory absent, so every write and removal fails.
    explicit OpenVPNConfigUtils(std::optional<std::string> appSupportDir);

    const std::optional<std::string>& appSupportDir() const;

    // Writes "cfg" and "up" for `server`; answers the path of "cfg", or nothing
    // when a value is refused or a file cannot be written.
    std::optional<std::string> writeServerConfigs(const kavrin::Server& server);

    // Removes "cfg" and "up"; true only when both were removed.
    bool removeConfigs();

private:
    std::string pathOf(const char* filename) const;

    std::optional<std::string> appSupportDir_;
};
