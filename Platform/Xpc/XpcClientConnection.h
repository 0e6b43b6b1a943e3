#pragma once

#include "Platform/Threading/Mutex.h"
#include "Platform/Xpc/XpcEvent.h"
#include "Platform/Xpc/XpcFrameBuffer.h"
#include "Platform/Xpc/XpcSocketWatch.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A client's connection to a service socket. It connects on the first message
// and again on the first message after the service went away.
// Events, on the connection's own thread (or, with a socket watch, on the
// thread that drives the connection): ConnectionInterrupted when the
// service went away (the next message reconnects); ConnectionInvalid, the
// last event, when the service could not be reached at the first message or
// the connection was cancelled; Message for anything the service sends unasked.
// Every reply handler runs exactly once, through the reply queue: with the
// reply, or with nothing (an error in place of the reply) when the message
// could not be sent or the connection ended before the reply came. Messages
// wait in order until the service's greeting has come (see XpcFrame.h).
class XpcClientConnection {
public:
    using Task = std::function<void()>;
    using ReplyQueue = std::function<void(Task)>;
    using ReplyHandler = std::function<void(const std::optional<XpcDictionary>& reply)>;
    // Makes the connection's socket: connected and blocking, or -1.
    using Connector = std::function<int(const std::string& socketPath)>;

    // `replyQueue` runs reply handlers; empty runs them on the thread at hand.
    // With `watch`, the connection has no thread: it is used, read and ended
    // on the one thread whose event loop the watch belongs to, which saves a
    // thread wake-up per reply; `replyQueue` must then post to that thread.
    XpcClientConnection(std::string socketPath, ReplyQueue replyQueue,
                        std::unique_ptr<XpcSocketWatch> watch = nullptr);
    ~XpcClientConnection(); // cancels
    XpcClientConnection(const XpcClientConnection&) = delete;
    XpcClientConnection& operator=(const XpcClientConnection&) = delete;

    void setEventHandler(XpcEventHandler handler); // before resume
    // Replaces the one non-blocking try of each connect; before resume.
    void setConnector(Connector connector);
    void resume();
    void send(XpcDictionary message);
    void sendWithReply(XpcDictionary message, ReplyHandler handler);
    void cancel();
    // Whether the last socket connected was not greeted, while it lasted or
    // to this moment: so looks a service from before the greeting, or one
    // that did not admit this client.
    bool connectedWithoutGreeting() const EXCLUDES(mutex_);

private:
    void transmit(XpcDictionary message, ReplyHandler handler) EXCLUDES(writeMutex_, mutex_);
    bool connectLocked() REQUIRES(writeMutex_, mutex_);
    // No write may be using the descriptor when it is closed and reused.
    void closeLocked() REQUIRES(writeMutex_, mutex_);
    void serve() EXCLUDES(writeMutex_, mutex_);
    void readReady() EXCLUDES(writeMutex_, mutex_);
    bool serveReadable(int socket) EXCLUDES(writeMutex_, mutex_);
    void sendWaitingFrames(int socket) EXCLUDES(writeMutex_, mutex_);
    void deliverQueuedEvents() EXCLUDES(writeMutex_, mutex_);
    // Event handlers may call back into the connection: never under its locks.
    void deliverEvents(const std::vector<XpcEventType>& events) EXCLUDES(writeMutex_, mutex_);
    void endConnection(bool cancelled) EXCLUDES(writeMutex_, mutex_);
    // Reply handlers may call back into the connection: never under its locks.
    void failReplies(const std::vector<ReplyHandler>& handlers) EXCLUDES(writeMutex_, mutex_);
    std::vector<ReplyHandler> takeRepliesLocked() REQUIRES(mutex_);
    void queueEvent(XpcEventType type) REQUIRES(mutex_);
    void wake();

    const std::string socketPath_;
    const ReplyQueue replyQueue_;
    const int wakeDescriptor_;
    const std::unique_ptr<XpcSocketWatch> watch_;
    XpcEventHandler eventHandler_;
    Connector connector_;
    std::thread thread_;
    XpcFrameBuffer frames_; // the connection's (or the driving) thread only

    // Held while connecting, writing and closing; taken before mutex_.
    Mutex writeMutex_;
    mutable Mutex mutex_;
    int socket_ GUARDED_BY(mutex_) = -1;
    bool greeted_ GUARDED_BY(mutex_) = false;
    std::vector<std::string> waitingFrames_ GUARDED_BY(mutex_); // until greeted
    std::uint64_t generation_ GUARDED_BY(mutex_) = 0;
    bool everConnected_ GUARDED_BY(mutex_) = false;
    bool cancelled_ GUARDED_BY(mutex_) = false;
    bool invalid_ GUARDED_BY(mutex_) = false;
    std::uint64_t nextMessageId_ GUARDED_BY(mutex_) = 1;
    std::map<std::uint64_t, ReplyHandler> replies_ GUARDED_BY(mutex_);
    std::vector<XpcEventType> queuedEvents_ GUARDED_BY(mutex_);
};
