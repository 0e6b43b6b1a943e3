/*
 * Runs an echo over a Unix stream socket for a single client. The constructor listens, starts the
 * server thread and connects; roundTrip() then writes a request and blocks until the whole reply
 * is in. Both sides count bytes by the sizes given at construction, so no length travels with the
 * data.
 */
#include "bench/helper/UnixEcho.h"

#include "Platform/Xpc/XpcSocketIO.h"

#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A stream read may return fewer bytes than asked for, hence the loop. False means an error or
// that the other end closed before `size` bytes came.
bool readExactly(int fd, std::string& buffer, std::size_t size) {
    buffer.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd, buffer.data() + done, size - done);
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

UnixEcho::UnixEcho(std::size_t requestSize, std::size_t replySize)
    : request_(requestSize, 'q'), replySize_(replySize),
      path_("/tmp/kavrin-echo-bench-" + std::to_string(getpid())) {
    sockaddr_un address;
    const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A socket file left at this path would make bind() fail.
    unlink(path_.c_str());
    if (!xpcsocket::unixAddress(path_, address) ||
        bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listening, 1) != 0) {
        throw std::runtime_error("cannot listen on " + path_);
    }
    server_ = std::thread([this, listening] { serve(listening); });
    client_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(client_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("cannot connect to " + path_);
    }
}

UnixEcho::~UnixEcho() {
    // Makes the server's blocked read return 0, which ends the loop in serve(); without it or the
    // close, join() would wait forever.
    shutdown(client_, SHUT_RDWR);
    close(client_);
    server_.join();
    unlink(path_.c_str());
}

void UnixEcho::serve(int listening) {
    const int peer = accept(listening, nullptr, nullptr);
    close(listening);
    const std::string reply(replySize_, 'r');
    std::string buffer;
    while (readExactly(peer, buffer, request_.size()) && xpcsocket::writeAll(peer, reply)) {
    }
    close(peer);
}

void UnixEcho::roundTrip() {
    std::string buffer;
    if (!xpcsocket::writeAll(client_, request_) || !readExactly(client_, buffer, replySize_)) {
        throw std::runtime_error("echo failed");
    }
}
