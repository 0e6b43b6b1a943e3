#pragma once

#include "Platform/Threading/ConditionVariable.h"
#include "Platform/Threading/Mutex.h"
#include "Platform/Xpc/XpcAdmittedProcess.h"
#include "Platform/Xpc/XpcEvent.h"
#include "Platform/Xpc/XpcPeerConnection.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <sys/socket.h>

// One accepted client of the listener. Once resumed, the peer is greeted and
// its messages are read and handed to its event handler one at a time, in
// order, on the thread that admitted it (see serveIfResumed); its last event
// is ConnectionInvalid. A malformed or oversized frame ends this peer only, and
// so do bytes that came before the greeting, bytes sent by any process other
// than the one that connected (a socket inherited or handed on), and a peer
// whose first message has not come within kFirstMessageBound of its connect.
// A peer bound to its admitted process also ends when that process ends or
// runs another program, and sends it nothing more.
class XpcSocketPeer : public XpcPeerConnection, public std::enable_shared_from_this<XpcSocketPeer> {
public:
    static constexpr auto kFirstMessageBound = std::chrono::seconds(10);

    explicit XpcSocketPeer(int socketDescriptor); // takes ownership
    ~XpcSocketPeer() override;
    XpcSocketPeer(const XpcSocketPeer&) = delete;
    XpcSocketPeer& operator=(const XpcSocketPeer&) = delete;

    int socketDescriptor() const { return socket_; }
    // The process that connected (SO_PEERCRED); pid 0 when unknown.
    const ucred& credentials() const { return credentials_; }
    std::chrono::steady_clock::time_point acceptedAt() const { return acceptedAt_; }
    bool isResumed() const { return resumed_; }
    bool isCancelled() const EXCLUDES(stateMutex_);

    void setEventHandler(XpcEventHandler handler);
    // Ties the connection to the process that was checked; before resume().
    void bindTo(std::unique_ptr<XpcAdmittedProcess> process);
    // Lets the peer be served; does nothing once the peer was cancelled.
    void resume();
    // Serves the peer on the calling thread until it ends, when it was
    // resumed; the thread that admitted the peer calls this once it is done,
    // so a peer costs one thread and no hand-off from its check to its first message.
    void serveIfResumed() EXCLUDES(stateMutex_);

    void send(const XpcDictionary& message) override;
    void cancel() override;

    // Queues TerminationImminent behind the message being handled; answers
    // once it was delivered or the peer has ended, or false at `deadline`.
    bool announceTermination(std::chrono::steady_clock::time_point deadline);

private:
    void serve() EXCLUDES(stateMutex_);
    bool greet();
    void serveMessages() EXCLUDES(stateMutex_);
    bool stillAdmitted() const;
    bool serveReadable(class XpcFrameBuffer& frames) EXCLUDES(stateMutex_);
    bool fromConnectedProcess(const ucred& sender) const;
    int pollTimeout() const;
    void deliver(const XpcEvent& event);
    void wake();

    const int socket_;
    const int wakeDescriptor_;
    const std::chrono::steady_clock::time_point acceptedAt_;
    ucred credentials_{};
    std::atomic<bool> resumed_ = false;
    bool messageReceived_ = false; // the serving thread only
    XpcEventHandler handler_;
    std::unique_ptr<XpcAdmittedProcess> process_;
    Mutex writeMutex_; // one frame on the socket at a time
    mutable Mutex stateMutex_;
    ConditionVariable stateChanged_;
    bool cancelled_ GUARDED_BY(stateMutex_) = false;
    bool terminationPending_ GUARDED_BY(stateMutex_) = false;
    bool terminationDelivered_ GUARDED_BY(stateMutex_) = false;
    bool finished_ GUARDED_BY(stateMutex_) = false;
};
