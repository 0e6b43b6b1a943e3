#include "Platform/Xpc/XpcListener.h"

#include "Platform/Xpc/XpcListeningSocket.h"
#include "Platform/Xpc/XpcTerminationSignal.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr auto kTerminationDeliveryBound = std::chrono::seconds(5);
}

std::unique_ptr<XpcListener> XpcListener::create(const std::string& socketDirectory,
                                                 const std::string& serviceName,
                                                 std::string& error) {
    const int socket = openXpcListeningSocket(socketDirectory, serviceName, error);
    if (socket < 0 || !XpcTerminationSignal::install(error)) {
        if (socket >= 0) {
            close(socket);
        }
        return nullptr;
    }
    return std::unique_ptr<XpcListener>(new XpcListener(socket));
}

XpcListener::XpcListener(int socketDescriptor) : socket_(socketDescriptor) {}

XpcListener::~XpcListener() {
    close(socket_);
}

void XpcListener::setPeerHandler(PeerHandler handler) {
    handler_ = std::move(handler);
}

void XpcListener::run() {
    for (;;) {
        pollfd watched[2] = {{socket_, POLLIN, 0}, {XpcTerminationSignal::descriptor(), POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) {
            continue;
        }
        if (watched[1].revents != 0) {
            announceTermination();
            return;
        }
        if (watched[0].revents != 0) {
            accept();
        }
    }
}

void XpcListener::accept() {
    const int client = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
        return;
    }
    auto peer = std::make_shared<XpcSocketPeer>(client);
    std::erase_if(peers_, [](const auto& known) { return known.expired(); });
    peers_.push_back(peer);
    if (handler_) {
        handler_(peer);
    }
}

void XpcListener::announceTermination() {
    const auto deadline = std::chrono::steady_clock::now() + kTerminationDeliveryBound;
    for (const auto& known : peers_) {
        if (const auto peer = known.lock()) {
            peer->announceTermination(deadline);
        }
    }
}
