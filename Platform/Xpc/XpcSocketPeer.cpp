/*
 * Serves one connected Unix socket with a poll loop on the calling thread, while other threads may
 * send, cancel or announce termination. serveIfResumed leads to serve, which greets the client,
 * stays in serveMessages until something ends the peer, then delivers ConnectionInvalid and sets
 * finished_. Other threads reach the loop by changing flags under stateMutex_ and writing to an
 * eventfd that is polled beside the socket. The event handler runs with stateMutex_ released, so
 * it can call cancel or isCancelled itself.
 */
#include "Platform/Xpc/XpcSocketPeer.h"

#include "Platform/Log/Log.h"
#include "Platform/Xpc/XpcFrame.h"
#include "Platform/Xpc/XpcFrameBuffer.h"
#include "Platform/Xpc/XpcSocketIO.h"

#include <algorithm>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

XpcSocketPeer::XpcSocketPeer(int socketDescriptor)
    : socket_(socketDescriptor), wakeDescriptor_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      acceptedAt_(std::chrono::steady_clock::now()) {
    socklen_t size = sizeof credentials_;
    if (getsockopt(socket_, SOL_SOCKET, SO_PEERCRED, &credentials_, &size) != 0) {
        // Pid 0 makes fromConnectedProcess refuse every sender, so a peer with unknown credentials
        // never gets a message through.
        credentials_ = {};
    }
    // Normally inherited from the listening socket; set again for sockets from elsewhere.
    xpcsocket::passCredentials(socket_);
}

XpcSocketPeer::~XpcSocketPeer() {
    close(socket_);
    if (wakeDescriptor_ >= 0) {
        close(wakeDescriptor_);
    }
}

void XpcSocketPeer::setEventHandler(XpcEventHandler handler) {
    handler_ = std::move(handler);
}

void XpcSocketPeer::bindTo(std::unique_ptr<XpcAdmittedProcess> process) {
    process_ = std::move(process);
}

void XpcSocketPeer::resume() {
    MutexLock lock(stateMutex_);
    if (!cancelled_) {
        resumed_ = true;
    }
}

void XpcSocketPeer::serveIfResumed() {
    // A peer cancelled after it was resumed still enters serve: greet fails on the shut-down
    // socket, and the handler gets its ConnectionInvalid.
    if (resumed_) {
        serve();
    }
}

void XpcSocketPeer::send(const XpcDictionary& message) {
    const std::string frame = xpcframe::encode(message);
    if (frame.empty()) {
        Log::notice("Dropped a message beyond the frame limit");
        return;
    }
    MutexLock lock(writeMutex_);
    if (!stillAdmitted()) {
        Log::notice("Ended a peer whose process no longer runs the program that was checked");
        // Called with writeMutex_ held; cancel takes only stateMutex_, so this cannot deadlock.
        cancel();
        return;
    }
    xpcsocket::writeAll(socket_, frame);
}

bool XpcSocketPeer::stillAdmitted() const {
    return !process_ || process_->unchanged();
}

// Anything already queued was sent before the check ended, perhaps by the
// program the process ran before it executed the checked one.
bool XpcSocketPeer::greet() {
    char byte = 0;
    // The peek takes nothing from the queue and does not block: -1 is the expected answer from a
    // client that waits to be greeted, 0 means it has closed.
    const ssize_t queued = recv(socket_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (queued > 0) {
        Log::notice("Ended a peer that sent bytes before it was admitted");
        return false;
    }
    if (queued == 0 || !stillAdmitted()) {
        return false;
    }
    MutexLock lock(writeMutex_);
    return xpcsocket::writeAll(socket_, xpcframe::greeting());
}

bool XpcSocketPeer::isCancelled() const {
    MutexLock lock(stateMutex_);
    return cancelled_;
}

void XpcSocketPeer::cancel() {
    {
        // The flag is set before the wake, so the loop finds it when it looks. The socket is shut
        // down but not closed here, because the serving thread may still be using the descriptor;
        // the destructor closes it.
        MutexLock lock(stateMutex_);
        cancelled_ = true;
    }
    shutdown(socket_, SHUT_RDWR);
    wake();
}

bool XpcSocketPeer::announceTermination(std::chrono::steady_clock::time_point deadline) {
    MutexLock lock(stateMutex_);
    terminationPending_ = true;
    wake();
    return stateChanged_.waitUntil(lock, deadline, [this]() REQUIRES(stateMutex_) {
        return terminationDelivered_ || finished_;
    });
}

void XpcSocketPeer::wake() {
    // An eventfd adds up what is written: three wakes before the loop runs leave 3, and its single
    // read resets that to 0.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeDescriptor_, &one, sizeof one);
}

void XpcSocketPeer::deliver(const XpcEvent& event) {
    if (handler_) {
        handler_(event);
    }
}

// Until the peer ends.
void XpcSocketPeer::serveMessages() {
    XpcFrameBuffer frames;
    for (;;) {
        // poll ignores entries with a negative descriptor, so a peer without a bound process uses
        // the same array.
        pollfd watched[3] = {{socket_, POLLIN, 0},
                             {wakeDescriptor_, POLLIN, 0},
                             {process_ ? process_->endedDescriptor() : -1, POLLIN, 0}};
        const int ready = poll(watched, 3, pollTimeout());
        if (ready < 0) {
            continue;
        }
        // Looked at before the socket: bytes still waiting when the process ends are left unread.
        if (watched[2].revents != 0) {
            Log::notice("Ended a peer whose process has ended");
            return;
        }
        // The bound is worked out again, since a poll rounded to milliseconds may return early.
        // Once a message has come, pollTimeout gives -1 and this cannot hold.
        if (ready == 0 && pollTimeout() == 0) {
            Log::notice("Ended a peer that sent no message in time");
            return;
        }
        if (watched[1].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t drained = read(wakeDescriptor_, &count, sizeof count);
        }
        bool announce = false;
        {
            MutexLock lock(stateMutex_);
            if (cancelled_) {
                return;
            }
            announce = terminationPending_ && !terminationDelivered_;
        }
        if (announce) {
            deliver({XpcEventType::TerminationImminent, {}});
            MutexLock lock(stateMutex_);
            // Set only after the handler has returned, so a true answer from announceTermination
            // also means that the handler is done with the event.
            terminationDelivered_ = true;
            stateChanged_.notifyAll();
        }
        // A hang-up or socket error sets revents too; the read then yields no bytes, which ends
        // the peer.
        if (watched[0].revents != 0 && !serveReadable(frames)) {
            return;
        }
    }
}

void XpcSocketPeer::serve() {
    if (greet()) {
        serveMessages();
    }
    deliver({XpcEventType::ConnectionInvalid, {}});
    MutexLock lock(stateMutex_);
    // Also frees a caller of announceTermination when the peer ended without delivering
    // TerminationImminent.
    finished_ = true;
    stateChanged_.notifyAll();
}

// Reads what arrived and hands over every complete message; false when the
// peer has gone, was cancelled meanwhile, or sent a frame that cannot be read.
bool XpcSocketPeer::serveReadable(XpcFrameBuffer& frames) {
    ucred sender{};
    const std::string bytes = xpcsocket::readSomeFrom(socket_, sender);
    if (bytes.empty()) {
        return false;
    }
    if (!fromConnectedProcess(sender)) {
        Log::notice("Ended a peer whose bytes came from another process (pid %d, uid %u)",
                    static_cast<int>(sender.pid), static_cast<unsigned>(sender.uid));
        return false;
    }
    // Checked after the read: bytes sent once the process ended (its pid
    // reused) or ran another program are caught here.
    if (!stillAdmitted()) {
        Log::notice("Ended a peer whose process no longer runs the program that was checked");
        return false;
    }
    if (!frames.append(bytes)) {
        Log::notice("Ended a peer: the helper holds as many unread bytes as it takes");
        return false;
    }
    // One read may carry several frames: two and a half deliver two events, and the half stays in
    // the buffer for the next read. Cancellation is looked up before each event, so a handler that
    // cancels on the first never sees the second.
    for (;;) {
        XpcEvent event;
        std::string error;
        switch (frames.next(event.message, error)) {
        case XpcFrameBuffer::Result::NeedMore:
            return true;
        case XpcFrameBuffer::Result::Malformed:
            Log::notice("Ended a peer that sent a malformed frame: %s", error.c_str());
            return false;
        case XpcFrameBuffer::Result::Message:
            messageReceived_ = true;
            break;
        }
        {
            MutexLock lock(stateMutex_);
            if (cancelled_) {
                return false;
            }
        }
        deliver(event);
    }
}

bool XpcSocketPeer::fromConnectedProcess(const ucred& sender) const {
    // Without the pid test, an unknown sender (0, 0) would match unknown credentials, which are
    // zero as well.
    return credentials_.pid > 0 && sender.pid == credentials_.pid && sender.uid == credentials_.uid;
}

// Until the first message: what is left of its bound (0 once over); then none.
int XpcSocketPeer::pollTimeout() const {
    if (messageReceived_) {
        return -1;
    }
    // Rounded up so that 0.4 ms left gives 1 and not a poll that returns at once; 3.2 s after the
    // accept gives 6800. Below zero is raised to 0, because poll takes a negative timeout as
    // endless.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        acceptedAt_ + kFirstMessageBound - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}
