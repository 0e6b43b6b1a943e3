/*
 * Accepts clients on one Unix socket, opens an upstream connection for each and copies whole
 * messages between the two. One thread accepts; every joined pair then gets two pump threads, one
 * per direction, and the request direction also records types and can answer Pathes itself. The
 * mutex guards the records and the lists of sockets and threads, while a lock per connection
 * guards writes to its client. Descriptors stay open until the destructor has joined the threads.
 */
#include "tests/App/AppDelegate/RecordingRelay.h"

#include "Platform/Xpc/XpcFrame.h"
#include "Platform/Xpc/XpcFrameBuffer.h"
#include "Platform/Xpc/XpcSocketIO.h"
#include "Shared/Protocol/MessageCodec.h"

#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int connectTo(const std::string& path) {
    sockaddr_un address;
    if (!xpcsocket::unixAddress(path, address)) {
        return -1;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads from `from` and hands every complete dictionary to `deliver` until
// either side ends; then ends both.
template <typename Deliver> void pump(int from, int to, Deliver deliver) {
    XpcFrameBuffer frames;
    for (std::string bytes; !(bytes = xpcsocket::readSome(from)).empty();) {
        frames.append(bytes);
        XpcDictionary message;
        std::string error;
        XpcFrameBuffer::Result result;
        // One read may bring part of a message or several, so the buffer is drained before reading
        // again.
        while ((result = frames.next(message, error)) == XpcFrameBuffer::Result::Message) {
            if (!deliver(message)) {
                // A failed delivery borrows this result to leave the outer loop too.
                result = XpcFrameBuffer::Result::Malformed;
                break;
            }
        }
        if (result == XpcFrameBuffer::Result::Malformed) {
            break;
        }
    }
    // Shutting down both sockets wakes the pump of the other direction, blocked in its read.
    // Closing is left to the destructor, so no descriptor number is reused while a thread still
    // holds it.
    shutdown(from, SHUT_RDWR);
    shutdown(to, SHUT_RDWR);
}

} // namespace

RecordingRelay::RecordingRelay(std::string listenPath, std::string upstreamPath)
    : upstreamPath_(std::move(upstreamPath)) {
    sockaddr_un address;
    // A socket file left at this path would make bind fail.
    unlink(listenPath.c_str());
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (!xpcsocket::unixAddress(listenPath, address) || listener_ < 0 ||
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 8) != 0 || pipe2(wake_, O_CLOEXEC) != 0) {
        throw std::runtime_error("the relay cannot listen on " + listenPath);
    }
    acceptor_ = std::thread([this] { acceptClients(); });
}

RecordingRelay::~RecordingRelay() {
    const char stop = 's';
    if (write(wake_[1], &stop, 1) != 1) {
        std::terminate();
    }
    // Once the acceptor is joined, the socket and thread lists no longer grow.
    acceptor_.join();
    {
        // The lock ends before the joins below, because a pump may need it to finish its last
        // message.
        std::lock_guard lock(mutex_);
        for (const int fd : sockets_) {
            shutdown(fd, SHUT_RDWR);
        }
    }
    for (auto& thread : pumps_) {
        thread.join();
    }
    for (const int fd : sockets_) {
        close(fd);
    }
    close(listener_);
    close(wake_[0]);
    close(wake_[1]);
}

void RecordingRelay::answerPathesWithFail() {
    std::lock_guard lock(mutex_);
    failPathes_ = true;
}

std::vector<RecordingRelay::Request> RecordingRelay::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<kavrin::Type> RecordingRelay::requestTypes() const {
    std::vector<kavrin::Type> types;
    for (const Request& request : requests()) {
        types.push_back(request.type);
    }
    return types;
}

void RecordingRelay::acceptClients() {
    pollfd watched[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    while (poll(watched, 2, -1) >= 0 && (watched[1].revents & POLLIN) == 0) {
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        const int upstream = connectTo(upstreamPath_);
        std::lock_guard lock(mutex_);
        sockets_.push_back(client);
        if (upstream < 0) {
            shutdown(client, SHUT_RDWR); // as if the service went away
            continue;
        }
        sockets_.push_back(upstream);
        // The number is the index of the connection's write lock. A client dropped for want of an
        // upstream takes none: if the first is dropped, the second is connection 0.
        const int connection = static_cast<int>(clientWrites_.size());
        // Held by pointer, so the mutex stays in place when the vector grows while a pump is using
        // it.
        clientWrites_.push_back(std::make_unique<std::mutex>());
        pumps_.emplace_back([=, this] { forwardRequests(client, upstream, connection); });
        pumps_.emplace_back([=, this] { forwardReplies(upstream, client, connection); });
    }
}

void RecordingRelay::forwardRequests(int client, int upstream, int connection) {
    pump(client, upstream, [&](const XpcDictionary& message) {
        kavrin::XPCRequest request;
        std::string error;
        bool answerHere = false;
        if (kavrin::protocol::parse(message.data("request"), request, error)) {
            // Noted before it is forwarded, so a request whose reply has arrived is already in the
            // list. A message that does not parse is forwarded without a note.
            std::lock_guard lock(mutex_);
            requests_.push_back({request.type(), connection});
            answerHere = failPathes_ && request.type() == kavrin::PATHES;
        }
        if (!answerHere) {
            return xpcsocket::writeAll(upstream, xpcframe::encode(message));
        }
        kavrin::XPCResponse response;
        response.set_type(kavrin::PATHES);
        response.mutable_pathes()->set_status(kavrin::FAIL);
        XpcDictionary reply = XpcDictionary::createReply(message);
        reply.setData("response", kavrin::protocol::serialize(response));
        return writeToClient(connection, client, xpcframe::encode(reply));
    });
}

void RecordingRelay::forwardReplies(int upstream, int client, int connection) {
    pump(upstream, client, [&](const XpcDictionary& message) {
        return writeToClient(connection, client, xpcframe::encode(message));
    });
}

bool RecordingRelay::writeToClient(int connection, int client, const std::string& frame) {
    std::mutex* writes = nullptr;
    {
        std::lock_guard lock(mutex_);
        writes = clientWrites_.at(static_cast<std::size_t>(connection)).get();
    }
    // A Fail made here and a reply from upstream can meet on one client; this lock keeps their
    // frames from mixing. The shared mutex is already released, so a slow client does not hold up
    // other connections.
    std::lock_guard lock(*writes);
    return xpcsocket::writeAll(client, frame);
}
