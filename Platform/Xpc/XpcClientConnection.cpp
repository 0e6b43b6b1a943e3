/*
 * Carries messages to a service over a Unix socket and brings back replies and events. transmit()
 * connects when there is no socket, files the reply handler under a message id, and writes the
 * frame or parks it until the greeting. Incoming bytes go through serveReadable(), called from
 * serve() on the connection's own thread or from readReady() when a watch drives it. Both paths
 * finish in endConnection(), which closes the socket, fails the replies still awaited and reports
 * the event. writeMutex_ is taken before mutex_, and handlers run with neither held.
 */
#include "Platform/Xpc/XpcClientConnection.h"

#include "Platform/Xpc/XpcFrame.h"
#include "Platform/Xpc/XpcSocketIO.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

// The wake descriptor exists only without a watch, since it serves to interrupt the thread's poll.
// An empty reply queue is replaced by one that runs the task in place, so later code can call it
// unchecked.
XpcClientConnection::XpcClientConnection(std::string socketPath, ReplyQueue replyQueue,
                                         std::unique_ptr<XpcSocketWatch> watch)
    : socketPath_(std::move(socketPath)),
      replyQueue_(replyQueue ? std::move(replyQueue) : [](Task task) { task(); }),
      wakeDescriptor_(watch ? -1 : eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      watch_(std::move(watch)) {}

// A running thread closes the socket itself on its way out, so joining is enough. If resume() was
// never called, the cleanup happens here; with a watch, cancel() has done it. Must not run on the
// connection's own thread, which cannot join itself.
XpcClientConnection::~XpcClientConnection() {
    cancel();
    if (thread_.joinable()) {
        thread_.join();
    } else if (!watch_) {
        endConnection(true);
    }
    if (wakeDescriptor_ >= 0) {
        close(wakeDescriptor_);
    }
}

void XpcClientConnection::setEventHandler(XpcEventHandler handler) {
    eventHandler_ = std::move(handler);
}

// Messages may be sent earlier: they connect and wait, but no greeting is read before the thread
// runs. With a watch there is nothing to start.
void XpcClientConnection::resume() {
    if (!watch_ && !thread_.joinable()) {
        thread_ = std::thread([this] { serve(); });
    }
}

void XpcClientConnection::send(XpcDictionary message) {
    transmit(std::move(message), {});
}

void XpcClientConnection::sendWithReply(XpcDictionary message, ReplyHandler handler) {
    transmit(std::move(message), std::move(handler));
}

void XpcClientConnection::cancel() {
    bool alreadyInvalid = false;
    {
        MutexLock lock(mutex_);
        if (cancelled_) {
            return;
        }
        cancelled_ = true;
        alreadyInvalid = invalid_;
        if (socket_ >= 0) {
            // Shut down but not closed: this ends a read or write blocked on the socket, while the
            // descriptor number stays taken until endConnection() closes it. Only mutex_ is held,
            // so a write in progress cannot hold up the cancel.
            shutdown(socket_, SHUT_RDWR);
        }
    }
    // The thread sees cancelled_ and ends the connection itself. With a watch it is ended right
    // here, unless it was already invalid and that event has been queued.
    if (!watch_) {
        wake();
    } else if (!alreadyInvalid) {
        endConnection(true);
    }
}

bool XpcClientConnection::connectedWithoutGreeting() const {
    // endConnection() leaves greeted_ as it was, so the answer still holds after the socket is
    // gone.
    MutexLock lock(mutex_);
    return everConnected_ && !greeted_;
}

void XpcClientConnection::transmit(XpcDictionary message, ReplyHandler handler) {
    std::vector<ReplyHandler> failed;
    int socket = -1;
    std::uint64_t messageId = 0;
    // Held from connecting to the end of the write, so frames go out in the order of their ids and
    // the socket cannot be closed in between. mutex_ is released for the write itself.
    MutexLock writeLock(writeMutex_);
    {
        MutexLock lock(mutex_);
        // Only a failure before any connection has succeeded makes the connection invalid for
        // good. A failed reconnect just fails this message's handler, and the next message tries
        // again.
        if (!invalid_ && !cancelled_ && socket_ < 0 && !connectLocked() && !everConnected_) {
            invalid_ = true;
            failed = takeRepliesLocked();
            queueEvent(XpcEventType::ConnectionInvalid);
        }
        if (invalid_ || cancelled_ || socket_ < 0) {
            if (handler) {
                failed.push_back(std::move(handler));
            }
        } else {
            socket = socket_;
            if (handler) {
                messageId = nextMessageId_++;
                replies_[messageId] = std::move(handler);
            }
        }
    }
    if (socket >= 0) {
        // Id 0 marks a message that wants no reply; real ids start at 1.
        message.setMessageId(messageId);
        message.setReply(false);
        std::string frame = xpcframe::encode(message);
        MutexLock lock(mutex_);
        // An empty frame means the message was too large to encode. Its handler is taken back out
        // of replies_ and failed now, as no reply can come.
        if (frame.empty()) {
            if (const auto found = replies_.find(messageId);
                messageId != 0 && found != replies_.end()) {
                failed.push_back(std::move(found->second));
                replies_.erase(found);
            }
        } else if (!greeted_) {
            // sendWaitingFrames() needs writeMutex_ too, so it cannot empty this list between the
            // check of greeted_ and this push and leave the frame stranded.
            waitingFrames_.push_back(std::move(frame));
        } else {
            // A failed write shows up on the connection's thread as its end,
            // which fails the replies still awaited.
            lock.unlock();
            xpcsocket::writeAll(socket, frame);
        }
    }
    writeLock.unlock();
    failReplies(failed);
    if (watch_) {
        // No thread of its own picks up queued events in this mode, so the sending call delivers
        // them.
        deliverQueuedEvents();
    }
}

namespace {

// Fails at once where the service does not listen or its backlog is full.
int connectOnce(const std::string& socketPath) {
    sockaddr_un address;
    if (!xpcsocket::unixAddress(socketPath, address)) {
        return -1;
    }
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) {
        return -1;
    }
    if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(socket);
        return -1;
    }
    // Non-blocking mode was wanted for the connect alone; the rest of the class expects a blocking
    // socket, as from a Connector.
    fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) & ~O_NONBLOCK);
    return socket;
}

} // namespace

void XpcClientConnection::setConnector(Connector connector) {
    connector_ = std::move(connector);
}

bool XpcClientConnection::connectLocked() {
    const int socket = connector_ ? connector_(socketPath_) : connectOnce(socketPath_);
    if (socket < 0) {
        return false;
    }
    socket_ = socket;
    greeted_ = false;
    // Tells serve() that the socket is a new one, even if the descriptor number is the same as
    // before.
    ++generation_;
    everConnected_ = true;
    if (watch_) {
        // Leftover bytes of the old socket would corrupt the new stream. Here the caller is the
        // driving thread and may clear them; otherwise frames_ belongs to serve(), which does so
        // when it sees the new generation.
        frames_.clear();
        watch_->watch(socket, [this] { readReady(); });
    } else {
        wake();
    }
    return true;
}

void XpcClientConnection::serve() {
    std::uint64_t servedGeneration = 0;
    for (;;) {
        int socket = -1;
        bool cancelled = false;
        bool invalid = false;
        std::vector<XpcEventType> events;
        {
            MutexLock lock(mutex_);
            // Stays valid after the lock is released, because while this thread runs nothing else
            // closes the socket.
            socket = socket_;
            if (generation_ != servedGeneration) {
                servedGeneration = generation_;
                frames_.clear();
            }
            events.swap(queuedEvents_);
            cancelled = cancelled_;
            invalid = invalid_;
        }
        deliverEvents(events);
        if (cancelled) {
            endConnection(true);
            return;
        }
        // No socket was ever connected and the event has just been delivered, so the thread has
        // nothing left to do.
        if (invalid) {
            return;
        }
        pollfd watched[2] = {{wakeDescriptor_, POLLIN, 0}, {socket, POLLIN, 0}};
        // A failed poll, for instance one interrupted by a signal, starts the round again with
        // fresh state.
        if (poll(watched, socket >= 0 ? 2 : 1, -1) < 0) {
            continue;
        }
        if (watched[0].revents != 0) {
            std::uint64_t count = 0;
            // One read resets the counter, so three wakes cost one round. None is lost, since each
            // round reads the shared state anew.
            [[maybe_unused]] const ssize_t drained = read(wakeDescriptor_, &count, sizeof count);
        }
        if (socket >= 0 && watched[1].revents != 0 && !serveReadable(socket)) {
            // The loop goes on without a socket and sleeps until a later message reconnects and
            // wakes it.
            endConnection(false);
        }
    }
}

// The watch's socket is readable: the driving thread's share of serve().
void XpcClientConnection::readReady() {
    int socket = -1;
    {
        MutexLock lock(mutex_);
        if (cancelled_ || socket_ < 0) {
            return;
        }
        socket = socket_;
    }
    if (!serveReadable(socket)) {
        endConnection(false);
    }
}

bool XpcClientConnection::serveReadable(int socket) {
    const std::string bytes = xpcsocket::readSome(socket);
    if (bytes.empty() || !frames_.append(bytes)) {
        return false;
    }
    for (;;) {
        XpcDictionary message;
        std::string error;
        const auto result = frames_.next(message, error);
        if (result != XpcFrameBuffer::Result::Message) {
            // NeedMore is the normal way out: a partial frame stays in frames_ for the next read.
            // Any other result ends the connection.
            return result == XpcFrameBuffer::Result::NeedMore;
        }
        bool greeted = false;
        {
            MutexLock lock(mutex_);
            // Checked again for each message, as the greeting and later messages may arrive in one
            // read.
            greeted = greeted_;
        }
        if (!greeted) {
            if (!xpcframe::isGreeting(message)) {
                return false;
            }
            sendWaitingFrames(socket);
            continue;
        }
        if (!message.isReply()) {
            if (eventHandler_) {
                eventHandler_({XpcEventType::Message, message});
            }
            continue;
        }
        ReplyHandler handler;
        {
            MutexLock lock(mutex_);
            // Taking the handler out of the map keeps a repeated reply from running it twice; a
            // reply with an unknown id is dropped.
            if (const auto found = replies_.find(message.messageId()); found != replies_.end()) {
                handler = std::move(found->second);
                replies_.erase(found);
            }
        }
        if (handler) {
            replyQueue_(
                [handler = std::move(handler), reply = std::move(message)] { handler(reply); });
        }
    }
}

// The service has greeted: what waited goes out now, in order, before any later message.
void XpcClientConnection::sendWaitingFrames(int socket) {
    std::vector<std::string> frames;
    MutexLock writeLock(writeMutex_);
    {
        MutexLock lock(mutex_);
        greeted_ = true;
        frames.swap(waitingFrames_);
    }
    for (const std::string& frame : frames) {
        xpcsocket::writeAll(socket, frame);
    }
}

void XpcClientConnection::endConnection(bool cancelled) {
    std::vector<ReplyHandler> failed;
    {
        MutexLock writeLock(writeMutex_);
        MutexLock lock(mutex_);
        closeLocked();
        // An interruption leaves invalid_ unset, which is what lets the next transmit() reconnect.
        invalid_ = invalid_ || cancelled;
        failed = takeRepliesLocked();
    }
    failReplies(failed);
    if (eventHandler_) {
        eventHandler_(
            {cancelled ? XpcEventType::ConnectionInvalid : XpcEventType::ConnectionInterrupted,
             {}});
    }
}

void XpcClientConnection::closeLocked() {
    if (socket_ >= 0) {
        if (watch_) {
            // Must come before close(), after which the number may be given to another file.
            watch_->unwatch();
        }
        close(socket_);
        socket_ = -1;
    }
    // These frames are dropped, not kept for a reconnect; endConnection() fails their handlers
    // with the rest.
    waitingFrames_.clear();
}

std::vector<XpcClientConnection::ReplyHandler> XpcClientConnection::takeRepliesLocked() {
    std::vector<ReplyHandler> taken;
    for (auto& [messageId, handler] : replies_) {
        taken.push_back(std::move(handler));
    }
    replies_.clear();
    return taken;
}

void XpcClientConnection::failReplies(const std::vector<ReplyHandler>& handlers) {
    for (const auto& handler : handlers) {
        replyQueue_([handler] { handler(std::nullopt); });
    }
}

void XpcClientConnection::deliverQueuedEvents() {
    std::vector<XpcEventType> events;
    {
        MutexLock lock(mutex_);
        events.swap(queuedEvents_);
    }
    deliverEvents(events);
}

void XpcClientConnection::deliverEvents(const std::vector<XpcEventType>& events) {
    for (const XpcEventType type : events) {
        if (eventHandler_) {
            eventHandler_({type, {}});
        }
    }
}

void XpcClientConnection::queueEvent(XpcEventType type) {
    queuedEvents_.push_back(type);
    if (!watch_) {
        wake();
    }
}

void XpcClientConnection::wake() {
    const std::uint64_t one = 1;
    // The result can be ignored: a full counter refuses the write, but then the descriptor is
    // already readable.
    [[maybe_unused]] const ssize_t written = write(wakeDescriptor_, &one, sizeof one);
}
