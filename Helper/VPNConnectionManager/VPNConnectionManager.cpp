#include "Helper/VPNConnectionManager/VPNConnectionManager.h"

#include "Platform/Lifetime/SharedInstance.h"
#include "Platform/Log/Log.h"

VPNConnectionManager& VPNConnectionManager::sharedManager() {
    return SharedInstance<VPNConnectionManager>::current();
}

VPNConnectionManager::VPNConnectionManager(VPNRoads roads) : roads_(std::move(roads)) {}

bool VPNConnectionManager::isConnected() const {
    MutexLock guard(stateMutex_);
    return connectedServer_.has_value() && clientThread_ != nullptr;
}

VPNConnectionManager::ConnectionState VPNConnectionManager::connectionState() const {
    MutexLock guard(stateMutex_);
    return {connectedServer_.has_value() && clientThread_ != nullptr, connectedServer_};
}

bool VPNConnectionManager::connectToServer(const kavrin::Server& server) {
    MutexLock operation(operationMutex_);
    if (isConnected() && !disconnectHoldingOperationLock()) {
        // The old worker is gone either way; the new road replaces what is left.
        Log::notice("Disconnect before connect failed; connecting anyway");
    }
    // A road that fails without saying why still answers OtherFailed, never an
    // earlier Connect's outcome.
    setExtStatus(kavrin::OtherFailed);
    bool connected = false;
    switch (server.protocol()) {
    case kavrin::PPTP:
        connected = connectToPPTPServer(server);
        break;
    case kavrin::L2TP:
        connected = connectToPPPServer(server);
        break;
    case kavrin::TCP:
    case kavrin::UDP:
        connected = connectToOpenVPNServer(server);
        break;
    }
    if (connected) {
        setExtStatus(kavrin::Success);
    } else if (extStatus() == kavrin::Success) {
        setExtStatus(kavrin::OtherFailed);
    }
    return connected;
}

bool VPNConnectionManager::disconnect() {
    // A Connect still waiting holds the operation lock: make it give up
    // first, so that its tunnel never comes up behind this Disconnect.
    for (const auto* road : {&roads_.pptp, &roads_.l2tp, &roads_.openvpn}) {
        if (*road) {
            (*road)->interruptConnect();
        }
    }
    MutexLock operation(operationMutex_);
    return disconnectHoldingOperationLock();
}

void VPNConnectionManager::disconnectForExit() {
    MutexLock operation(operationMutex_);
    if (isConnected()) {
        Log::notice("Ending the connection before the helper exits");
        disconnectHoldingOperationLock();
    }
    operation.holdUntilExit();
}

bool VPNConnectionManager::disconnectHoldingOperationLock() {
    std::shared_ptr<ClientThread> worker;
    {
        MutexLock guard(stateMutex_);
        if (!connectedServer_ || !clientThread_) {
            return true;
        }
        worker = clientThread_;
    }
    // The teardown body may clear the connected server under the state lock,
    // so that lock is not held here.
    worker->cancel();
    worker->join();
    const bool success = worker->success();
    std::shared_ptr<ClientThread> dropped;
    {
        MutexLock guard(stateMutex_);
        if (clientThread_ == worker) {
            dropped = std::move(clientThread_);
        }
    }
    return success;
}

bool VPNConnectionManager::connectToPPTPServer(const kavrin::Server& server) {
    return roads_.pptp->connect(server, *this);
}

bool VPNConnectionManager::connectToPPPServer(const kavrin::Server& server) {
    return roads_.l2tp->connect(server, *this);
}

bool VPNConnectionManager::connectToOpenVPNServer(const kavrin::Server& server) {
    return roads_.openvpn->connect(server, *this);
}

std::optional<std::string> VPNConnectionManager::ovpnPath() const {
    MutexLock guard(stateMutex_);
    return ovpnPath_;
}

void VPNConnectionManager::setOvpnPath(std::string path) {
    MutexLock guard(stateMutex_);
    ovpnPath_ = std::move(path);
}

std::optional<std::string> VPNConnectionManager::pppdPath() const {
    MutexLock guard(stateMutex_);
    return pppdPath_;
}

void VPNConnectionManager::setPppdPath(std::string path) {
    MutexLock guard(stateMutex_);
    pppdPath_ = std::move(path);
}

std::optional<kavrin::Server> VPNConnectionManager::connectedServer() const {
    MutexLock guard(stateMutex_);
    return connectedServer_;
}

void VPNConnectionManager::setConnectedServer(const kavrin::Server& server) {
    MutexLock guard(stateMutex_);
    connectedServer_ = server;
}

void VPNConnectionManager::clearConnectedServer() {
    MutexLock guard(stateMutex_);
    connectedServer_.reset();
}

std::shared_ptr<ClientThread> VPNConnectionManager::clientThread() const {
    MutexLock guard(stateMutex_);
    return clientThread_;
}

void VPNConnectionManager::setClientThread(std::shared_ptr<ClientThread> clientThread) {
    {
        MutexLock guard(stateMutex_);
        std::swap(clientThread_, clientThread);
    }
    // A replaced worker that still runs is torn down as it goes (its destructor
    // cancels and joins), which must happen outside the state lock.
}

kavrin::ExtStatus VPNConnectionManager::extStatus() const {
    MutexLock guard(stateMutex_);
    return extStatus_;
}

void VPNConnectionManager::setExtStatus(kavrin::ExtStatus extStatus) {
    MutexLock guard(stateMutex_);
    extStatus_ = extStatus;
}
