/*
 * Opens a stream socket to a Unix path, in up to kAttempts tries that each start with a new
 * descriptor. Errors outside worthRetrying(), such as a missing socket file, end the loop at once.
 */
#include "App/Source/XPCConnection/HelperSocketConnect.h"

#include "Platform/Xpc/XpcSocketIO.h"

#include <cerrno>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace {

bool worthRetrying(int error) {
    return error == EAGAIN || error == ECONNREFUSED || error == EINTR;
}

// One try that waits at most `wait` for room in the backlog.
int tryConnect(const sockaddr_un& address, std::chrono::milliseconds wait, int& error) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(wait).count();
    timeval bound{static_cast<time_t>(micros / 1000000),
                  static_cast<suseconds_t>(micros % 1000000)};
    // On Linux the send timeout also bounds a blocking connect(): when it runs out the call fails
    // with EAGAIN, which counts as worth retrying.
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = errno;
        close(fd);
        return -1;
    }
    // A zero timeout means no limit, so the short bound does not carry over to later sends.
    const timeval none{0, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
    return fd;
}

} // namespace

namespace HelperSocketConnect {

int connect(const std::string& socketPath) {
    sockaddr_un address;
    if (!xpcsocket::unixAddress(socketPath, address)) {
        return -1;
    }
    // The waits are 50, 100, 200, 400 and 800 ms. If every try is refused, only the first four are
    // slept, 750 ms in all.
    auto wait = kFirstWait;
    for (int attempt = 1;; ++attempt, wait *= 2) {
        int error = 0;
        const int fd = tryConnect(address, wait, error);
        if (fd >= 0 || !worthRetrying(error) || attempt == kAttempts) {
            return fd;
        }
        // A refusal comes back immediately and needs the pause; EAGAIN has already used up its
        // wait in the kernel.
        if (error == ECONNREFUSED) {
            std::this_thread::sleep_for(wait);
        }
    }
}

} // namespace HelperSocketConnect
