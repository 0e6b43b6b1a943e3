#pragma once

#include "Platform/Xpc/XpcPeerThreads.h"
#include "Platform/Xpc/XpcSocketPeer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

// The service's listening socket: the one systemd hands over by socket
// activation (LISTEN_PID/LISTEN_FDS, descriptor 3), or else
// "<socketDirectory>/<name>" in a trusted socket directory.
// Peers beyond kMaxPeers, or beyond kMaxPeersPerUser of one user, are closed
// at once, and so are peers that hung up before they were accepted; a peer the
// handler has not resumed within kAdmissionBound is cancelled. When descriptors run out, accepting
// pauses for a moment; so it does when no thread can be started for a peer, which is then closed.
class XpcListener {
public:
    using PeerHandler = std::function<void(const std::shared_ptr<XpcSocketPeer>&)>;

    static constexpr std::size_t kMaxPeers = 256;
    static constexpr std::size_t kMaxPeersPerUser = 32;
    static constexpr auto kAdmissionBound = std::chrono::seconds(5);
    // A peer holds its socket and its thread's wake-up descriptor, and an
    // admitted process two more (its pidfd and its maps); the rest is for the
    // service's own work (tunnels, files, the bus).
    static constexpr std::size_t kDescriptorsPerPeer = 4;
    static constexpr std::size_t kDescriptorsNeeded = kMaxPeers * kDescriptorsPerPeer + 512;

    // Nothing when the socket cannot be had; `error` says why. Raises the
    // process's soft limit of open descriptors to kDescriptorsNeeded where the
    // hard limit allows, so that the peer limits, not the descriptors, bound
    // how many peers are served.
    static std::unique_ptr<XpcListener> create(const std::string& socketDirectory,
                                               const std::string& serviceName, std::string& error);
    ~XpcListener();
    XpcListener(const XpcListener&) = delete;
    XpcListener& operator=(const XpcListener&) = delete;

    // Called for each new peer on a thread of that peer's own (XpcPeerThreads), so peers are
    // checked at the same time and a slow check holds up no other. The peer
    // stays suspended until the handler resumes it (or is dropped when the
    // handler does not); once the handler returns, the same thread serves it.
    void setPeerHandler(PeerHandler handler);

    // Called on the listener's thread as soon as SIGTERM arrives, before the
    // peers are told; it must not wait on them.
    void setTerminationHandler(std::function<void()> handler);

    // Accepts peers until SIGTERM arrives, then delivers TerminationImminent
    // to every live peer (waiting a bounded time for each) and returns.
    void run();

private:
    explicit XpcListener(int socketDescriptor);
    void acceptWaiting();
    void admit(int client);
    bool admits(const XpcSocketPeer& peer);
    static bool awaitingAdmission(const std::shared_ptr<XpcSocketPeer>& peer);
    int untilAdmissionDeadline() const;
    void cancelOverdueAdmissions();
    void announceTermination();

    const int socket_;
    PeerHandler handler_;
    std::function<void()> terminationHandler_;
    XpcPeerThreads threads_;
    std::vector<std::weak_ptr<XpcSocketPeer>> peers_;
    std::chrono::steady_clock::time_point pausedUntil_{};
    std::chrono::steady_clock::time_point nextCrowdLog_{};
};
