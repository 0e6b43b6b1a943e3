#pragma once

#include "Platform/Security/PeerProcess/PeerProcess.h"
#include "Platform/Security/Polkit/PolkitAuthority.h"

#include <filesystem>
#include <string>

// Who may drive the helper: root; a process that polkit authorises for the
// helper's action (by default the active local session's user and
// administrators); and, only while polkit cannot be asked, the user who
// installed the helper.
class PeerAuthorization {
public:
    PeerAuthorization(std::string actionId, std::filesystem::path installingUserFile);

    // Whether a socket's peer process may; `reason` says why not.
    bool authorize(const PeerProcess& peer, std::string& reason);

private:
    PolkitAuthority polkit_;
    const std::string actionId_;
    const std::filesystem::path installingUserFile_;
};
