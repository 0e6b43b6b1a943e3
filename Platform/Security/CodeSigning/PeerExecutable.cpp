#include "Platform/Security/CodeSigning/PeerExecutable.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef SO_PEERPIDFD
#define SO_PEERPIDFD 77
#endif

namespace {

constexpr off_t kMaxExecutableSize = off_t{256} << 20;
constexpr off_t kMaxSignatureSize = 1 << 20;

std::string systemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The socket's own pidfd of its peer; a pidfd opened from the pid only on
// kernels without SO_PEERPIDFD (before 6.5), where a pid reused between the
// peer's connect and this call cannot be told apart.
int peerPidDescriptor(int socket, pid_t pid) {
    int pidfd = -1;
    socklen_t size = sizeof pidfd;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERPIDFD, &pidfd, &size) == 0) {
        return pidfd;
    }
    if (errno != ENOPROTOOPT) {
        return -1;
    }
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

bool stillAlive(int pidfd) {
    pollfd watched{pidfd, POLLIN, 0};
    return poll(&watched, 1, 0) == 0;
}

bool readWhole(int fd, off_t limit, std::string& bytes, const std::string& name,
               std::string& error) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > limit) {
        error = name + " is not a regular file of acceptable size";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got =
            pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            error = systemError(name);
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

bool PeerExecutable::read(int socket, PeerExecutable& peer, std::string& error) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        credentials.pid <= 0) {
        error = "peer credentials cannot be read";
        return false;
    }
    const Descriptor pidfd(peerPidDescriptor(socket, credentials.pid));
    if (pidfd.get() < 0) {
        error = systemError("peer process cannot be pinned");
        return false;
    }
    const std::string link = "/proc/" + std::to_string(credentials.pid) + "/exe";
    const Descriptor executable(open(link.c_str(), O_RDONLY | O_CLOEXEC));
    char target[PATH_MAX];
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (executable.get() < 0 || length <= 0) {
        error = systemError(link);
        return false;
    }
    peer.pid_ = credentials.pid;
    peer.path_.assign(target, static_cast<std::size_t>(length));
    const std::string signaturePath = peer.path_ + ".sig";
    const Descriptor signature(open(signaturePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (signature.get() < 0) {
        error = systemError(signaturePath);
        return false;
    }
    if (!readWhole(executable.get(), kMaxExecutableSize, peer.bytes_, peer.path_, error) ||
        !readWhole(signature.get(), kMaxSignatureSize, peer.signature_, signaturePath, error)) {
        return false;
    }
    if (!stillAlive(pidfd.get())) {
        error = "peer process ended during the check";
        return false;
    }
    return true;
}
