#pragma once

#include "Platform/Xpc/XpcSocketPeer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The service's listening socket: the one systemd hands over by socket
// activation (LISTEN_PID/LISTEN_FDS, descriptor 3), or else
// "<socketDirectory>/<name>" in a trusted socket directory.
class XpcListener {
public:
    using PeerHandler = std::function<void(const std::shared_ptr<XpcSocketPeer>&)>;

    // Nothing when the socket cannot be had; `error` says why.
    static std::unique_ptr<XpcListener> create(const std::string& socketDirectory,
                                               const std::string& serviceName, std::string& error);
    ~XpcListener();
    XpcListener(const XpcListener&) = delete;
    XpcListener& operator=(const XpcListener&) = delete;

    // Called on the thread of run() for each new peer, which stays suspended
    // until the handler resumes it (or is dropped when the handler does not).
    void setPeerHandler(PeerHandler handler);

    // Accepts peers until SIGTERM arrives, then delivers TerminationImminent
    // to every live peer (waiting a bounded time for each) and returns.
    void run();

private:
    explicit XpcListener(int socketDescriptor);
    void accept();
    void announceTermination();

    const int socket_;
    PeerHandler handler_;
    std::vector<std::weak_ptr<XpcSocketPeer>> peers_;
};
