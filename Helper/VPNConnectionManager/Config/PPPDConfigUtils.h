#pragma once

#include "Shared/Protocol/Xpc.pb.h"

#include <optional>
#include <string>

// Writes and removes the option file that pppd reads for one PPTP connection.
// The file holds the VPN password, so it is readable by its owner only.
class PPPDConfigUtils {
public:
    static constexpr const char* kConfigFilename = "ppp_cfg";

    // The process-wide writer in the helper's working folder, which main() makes.
    static PPPDConfigUtils& sharedUtils();
    explicit PPPDConfigUtils(std::optional<std::string> workingDirectory);

    // The path of the written file, or nothing when a value is refused or the write fails.
    std::optional<std::string> writeConfig(const kavrin::Server& server) const;
    bool removeConfig() const;

private:
    std::string configPath() const;

    std::optional<std::string> workingDirectory_;
};
