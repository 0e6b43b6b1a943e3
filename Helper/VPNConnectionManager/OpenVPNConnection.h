#pragma once

#include "Helper/VPNConnectionManager/VPNRoad.h"

#include <chrono>

class OpenVPNConfigUtils;

// The OpenVPN road (TCP and UDP): writes "cfg" and "up", runs openvpn as a
// child of the helper, and counts the tunnel as up once openvpn prints
// "Initialization Sequence Completed". The running openvpn is the live tunnel;
// the worker's body ends it on Disconnect.
class OpenVPNConnection : public VPNRoad {
public:
    // How long openvpn may take to bring the tunnel up (one retrying an
    // unreachable server would otherwise hold Connect and Disconnect).
    static constexpr std::chrono::milliseconds kStartLimit = std::chrono::seconds(60);

    explicit OpenVPNConnection(OpenVPNConfigUtils& configUtils,
                               std::chrono::milliseconds startLimit = kStartLimit);
    bool connect(const kavrin::Server& server, VPNConnectionManager& manager) override;

private:
    OpenVPNConfigUtils& configUtils_;
    const std::chrono::milliseconds startLimit_;
};
