#pragma once

#include "Helper/VPNConnectionManager/VPNRoad.h"

#include <chrono>
#include <string>

class OpenVPNConfigUtils;

// The OpenVPN road (TCP and UDP): writes "cfg" and "up", runs openvpn as a
// child of the helper, and counts the tunnel as up once openvpn prints
// "Initialization Sequence Completed". The running openvpn is the live tunnel;
// the worker's body ends it on Disconnect. The program and the folder of the
// up and down scripts are the helper's own, never what a Pathes request named
// (that request only has to have been made); the helper's cancellation ends
// the wait for the tunnel.
class OpenVPNConnection : public VPNRoad {
public:
    struct Programs {
        std::string openvpn;
        // Holds "client.up.sh", "client.down.sh" and the "client.dns.sh" they run.
        std::string scriptFolder;
    };

    // How long openvpn may take to bring the tunnel up (one retrying an
    // unreachable server would otherwise hold Connect and Disconnect).
    static constexpr std::chrono::milliseconds kStartLimit = std::chrono::seconds(60);

    OpenVPNConnection(OpenVPNConfigUtils& configUtils, Programs programs,
                      std::chrono::milliseconds startLimit = kStartLimit);
    bool connect(const kavrin::Server& server, VPNConnectionManager& manager) override;

private:
    OpenVPNConfigUtils& configUtils_;
    const Programs programs_;
    const std::chrono::milliseconds startLimit_;
};
