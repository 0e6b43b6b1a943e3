#pragma once

#include "Platform/Xpc/XpcEvent.h"
#include "Platform/Xpc/XpcPeerConnection.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

// One accepted client of the listener. Once resumed, the peer's messages are
// read and handed to its event handler one at a time, in order, on a thread
// of its own; its last event is ConnectionInvalid. A malformed or oversized
// frame ends this peer only.
class XpcSocketPeer : public XpcPeerConnection, public std::enable_shared_from_this<XpcSocketPeer> {
public:
    explicit XpcSocketPeer(int socketDescriptor); // takes ownership
    ~XpcSocketPeer() override;
    XpcSocketPeer(const XpcSocketPeer&) = delete;
    XpcSocketPeer& operator=(const XpcSocketPeer&) = delete;

    int socketDescriptor() const { return socket_; }
    void setEventHandler(XpcEventHandler handler);
    void resume();

    void send(const XpcDictionary& message) override;
    void cancel() override;

    // Queues TerminationImminent behind the message being handled; answers
    // once it was delivered or the peer has ended, or false at `deadline`.
    bool announceTermination(std::chrono::steady_clock::time_point deadline);

private:
    void serve();
    bool serveReadable(class XpcFrameBuffer& frames);
    void deliver(const XpcEvent& event);
    void wake();

    const int socket_;
    const int wakeDescriptor_;
    XpcEventHandler handler_;
    std::mutex writeMutex_;
    std::mutex stateMutex_;
    std::condition_variable stateChanged_;
    bool cancelled_ = false;
    bool terminationPending_ = false;
    bool terminationDelivered_ = false;
    bool finished_ = false;
};
