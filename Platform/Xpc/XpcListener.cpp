#include "Platform/Xpc/XpcListener.h"

#include "Platform/Log/Log.h"
#include "Platform/Xpc/XpcListeningSocket.h"
#include "Platform/Xpc/XpcTerminationSignal.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr auto kTerminationDeliveryBound = std::chrono::seconds(5);
// How long accepting pauses when the process is out of descriptors, memory or threads.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

// Connections taken per wake-up before the loop looks at its other duties.
constexpr int kAcceptBatch = 64;

bool outOfResources(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

bool hungUp(int client) {
    pollfd state{client, POLLRDHUP, 0};
    return poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLRDHUP)) != 0;
}

// The default soft limit (1024) is what kMaxPeers peers would use up alone.
void raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 ||
        limit.rlim_cur >= XpcListener::kDescriptorsNeeded) {
        return;
    }
    rlimit raised = limit;
    raised.rlim_cur = std::min<rlim_t>(limit.rlim_max, XpcListener::kDescriptorsNeeded);
    const rlim_t inForce =
        setrlimit(RLIMIT_NOFILE, &raised) == 0 ? raised.rlim_cur : limit.rlim_cur;
    if (inForce < XpcListener::kDescriptorsNeeded) {
        Log::notice("Open descriptors are limited to %llu: fewer than %zu peers may be served",
                    static_cast<unsigned long long>(inForce), XpcListener::kMaxPeers);
    }
}

} // namespace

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
    raiseDescriptorLimit();
    return std::unique_ptr<XpcListener>(new XpcListener(socket));
}

XpcListener::XpcListener(int socketDescriptor) : socket_(socketDescriptor) {
    // Accepting goes on until the backlog is empty, never blocking on it.
    fcntl(socket_, F_SETFL, fcntl(socket_, F_GETFL) | O_NONBLOCK);
}

XpcListener::~XpcListener() {
    close(socket_);
}

void XpcListener::setPeerHandler(PeerHandler handler) {
    handler_ = std::move(handler);
}

void XpcListener::setTerminationHandler(std::function<void()> handler) {
    terminationHandler_ = std::move(handler);
}

void XpcListener::run() {
    for (;;) {
        const bool paused = std::chrono::steady_clock::now() < pausedUntil_;
        pollfd watched[2] = {{XpcTerminationSignal::descriptor(), POLLIN, 0}, {socket_, POLLIN, 0}};
        const int timeout =
            paused ? static_cast<int>(kAcceptPause.count()) : untilAdmissionDeadline();
        if (poll(watched, paused ? 1 : 2, timeout) < 0) {
            continue;
        }
        if (watched[0].revents != 0) {
            if (terminationHandler_) {
                terminationHandler_();
            }
            announceTermination();
            return;
        }
        cancelOverdueAdmissions();
        if (!paused && watched[1].revents != 0) {
            acceptWaiting();
        }
    }
}

// Takes what the backlog holds, a batch at a time, so that a flood of
// connections that are closed at once does not fill it and lock others out.
void XpcListener::acceptWaiting() {
    for (int taken = 0; taken < kAcceptBatch; ++taken) {
        const int client = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (outOfResources(errno)) {
                pausedUntil_ = std::chrono::steady_clock::now() + kAcceptPause;
            }
            return;
        }
        if (hungUp(client)) {
            close(client); // gone before its check: nothing to serve, no thread to spend
            continue;
        }
        admit(client);
        if (std::chrono::steady_clock::now() < pausedUntil_) {
            return;
        }
    }
}

void XpcListener::admit(int client) {
    auto peer = std::make_shared<XpcSocketPeer>(client);
    std::erase_if(peers_, [](const auto& known) { return known.expired(); });
    if (!admits(*peer)) {
        return;
    }
    peers_.push_back(peer);
    if (!handler_) {
        return;
    }
    const bool started = threads_.run([handler = handler_, peer] {
        handler(peer);
        peer->serveIfResumed();
    });
    if (!started) {
        Log::notice("Refused a client of uid %u: no thread to serve it",
                    static_cast<unsigned>(peer->credentials().uid));
        pausedUntil_ = std::chrono::steady_clock::now() + kAcceptPause;
    }
}

bool XpcListener::admits(const XpcSocketPeer& peer) {
    const uid_t uid = peer.credentials().uid;
    const auto sameUser = static_cast<std::size_t>(
        std::count_if(peers_.begin(), peers_.end(), [uid](const auto& known) {
            const auto live = known.lock();
            return live && live->credentials().uid == uid;
        }));
    if (peers_.size() >= kMaxPeers || sameUser >= kMaxPeersPerUser) {
        // One line a second at most: a flood of refusals must not flood the log.
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextCrowdLog_) {
            Log::notice("Refused a client of uid %u: too many connections",
                        static_cast<unsigned>(uid));
            nextCrowdLog_ = now + std::chrono::seconds(1);
        }
        return false;
    }
    return true;
}

// A peer whose check is still running and has not been cancelled yet.
bool XpcListener::awaitingAdmission(const std::shared_ptr<XpcSocketPeer>& peer) {
    return peer && !peer->isResumed() && !peer->isCancelled();
}

// Milliseconds until the first peer still being checked is overdue; none
// (-1) while no peer is, so an idle listener is never woken. A cancelled peer
// whose check has not returned yet counts no more: it would make the deadline
// a past one and the loop spin until the check returns.
int XpcListener::untilAdmissionDeadline() const {
    std::optional<std::chrono::steady_clock::time_point> first;
    for (const auto& known : peers_) {
        const auto peer = known.lock();
        if (awaitingAdmission(peer)) {
            const auto deadline = peer->acceptedAt() + kAdmissionBound;
            first = first ? std::min(*first, deadline) : deadline;
        }
    }
    if (!first) {
        return -1;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*first - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

void XpcListener::cancelOverdueAdmissions() {
    const auto now = std::chrono::steady_clock::now();
    for (const auto& known : peers_) {
        const auto peer = known.lock();
        if (awaitingAdmission(peer) && now - peer->acceptedAt() > kAdmissionBound) {
            peer->cancel();
        }
    }
}

void XpcListener::announceTermination() {
    const auto deadline = std::chrono::steady_clock::now() + kTerminationDeliveryBound;
    for (const auto& known : peers_) {
        // A peer still being checked has no handler to tell.
        if (const auto peer = known.lock(); peer && peer->isResumed()) {
            peer->announceTermination(deadline);
        }
    }
}
