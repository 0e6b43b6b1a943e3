#pragma once

#include "Helper/VPNConnectionManager/VPNRoad.h"

class OpenVPNConfigUtils;

// The OpenVPN road (TCP and UDP): writes "cfg" and "up", runs openvpn as a
// child of the helper, and counts the tunnel as up once openvpn prints
// "Initialization Sequence Completed". The running openvpn is the live tunnel;
// the worker's body ends it on Disconnect.
class OpenVPNConnection : public VPNRoad {
public:
    explicit OpenVPNConnection(OpenVPNConfigUtils& configUtils);
    bool connect(const kavrin::Server& server, VPNConnectionManager& manager) override;

private:
    OpenVPNConfigUtils& configUtils_;
};
