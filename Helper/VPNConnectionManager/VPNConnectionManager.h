#pragma once

#include "Helper/Utils/ClientThread.h"
#include "Helper/VPNConnectionManager/VPNRoad.h"
#include "Platform/Threading/Cancellation.h"
#include "Platform/Threading/Mutex.h"
#include "Shared/Protocol/Xpc.pb.h"

#include <memory>
#include <optional>
#include <string>

struct VPNRoads {
    std::unique_ptr<VPNRoad> pptp, l2tp, openvpn;
};

// The helper's one record of its VPN connection and the dispatcher of Connect
// and Disconnect. Connect and Disconnect run one at a time under the operation
// lock; every field is read and written under a short state lock that is never
// held while waiting, so Status answers at once during a long Connect.
class VPNConnectionManager {
public:
    // The process-wide manager, which main() makes with the production roads.
    static VPNConnectionManager& sharedManager();
    explicit VPNConnectionManager(VPNRoads roads);
    VPNConnectionManager(const VPNConnectionManager&) = delete;
    VPNConnectionManager& operator=(const VPNConnectionManager&) = delete;

    // True exactly when both a connected server and a worker are held.
    bool isConnected() const;
    // isConnected() and connectedServer() read together, for Status.
    struct ConnectionState {
        bool connected = false;
        std::optional<kavrin::Server> server;
    };
    ConnectionState connectionState() const;
    // Ends a live connection first, then takes the road of the server's
    // protocol; true when the tunnel is up.
    bool connectToServer(const kavrin::Server& server);
    // Makes a Connect that is still waiting give up, then: true at once when
    // not connected; otherwise cancels and joins the worker and answers the
    // success of its teardown.
    bool disconnect();
    // Ends the live connection as disconnect() does, on the way out of the
    // process. The operation lock stays taken until the process ends, so no
    // later Connect brings up a tunnel that nobody would end.
    void disconnectForExit();
    // Raised when the helper is told to end: a Connect under way stops every
    // wait, ends what it started and fails, so disconnectForExit() need not
    // wait for it. Not lowered again.
    Cancellation& cancellation() { return cancellation_; }
    bool connectToPPTPServer(const kavrin::Server& server);
    bool connectToPPPServer(const kavrin::Server& server);
    bool connectToOpenVPNServer(const kavrin::Server& server);

    std::optional<std::string> ovpnPath() const;
    void setOvpnPath(std::string path);
    std::optional<std::string> pppdPath() const;
    void setPppdPath(std::string path);
    std::optional<kavrin::Server> connectedServer() const;
    void setConnectedServer(const kavrin::Server& server);
    void clearConnectedServer();
    std::shared_ptr<ClientThread> clientThread() const;
    void setClientThread(std::shared_ptr<ClientThread> clientThread);
    kavrin::ExtStatus extStatus() const;
    void setExtStatus(kavrin::ExtStatus extStatus);

private:
    bool disconnectHoldingOperationLock() REQUIRES(operationMutex_) EXCLUDES(stateMutex_);

    const VPNRoads roads_;
    Cancellation cancellation_;
    Mutex operationMutex_;
    mutable Mutex stateMutex_;
    std::optional<std::string> ovpnPath_ GUARDED_BY(stateMutex_);
    std::optional<std::string> pppdPath_ GUARDED_BY(stateMutex_);
    std::optional<kavrin::Server> connectedServer_ GUARDED_BY(stateMutex_);
    // After the fields its teardown body uses, so a worker still running when
    // the manager goes is torn down while they exist.
    std::shared_ptr<ClientThread> clientThread_ GUARDED_BY(stateMutex_);
    kavrin::ExtStatus extStatus_ GUARDED_BY(stateMutex_) = kavrin::Success;
};
