#pragma once

#include "Shared/Protocol/Xpc.pb.h"

class VPNConnectionManager;

// One way of bringing a tunnel up (PPTP, L2TP, OpenVPN).
class VPNRoad {
public:
    virtual ~VPNRoad() = default;
    // Prepares, stores a ClientThread with manager.setClientThread() before
    // starting it, starts it, sets manager.setConnectedServer() when the tunnel
    // is up and manager.setExtStatus() by the outcome; answers whether the
    // tunnel is up.
    virtual bool connect(const kavrin::Server& server, VPNConnectionManager& manager) = 0;
    // Called from another thread, whether or not connect() runs: a connect()
    // still waiting for its tunnel gives the attempt up. Roads whose waits
    // are short need not.
    virtual void interruptConnect() {}
};
