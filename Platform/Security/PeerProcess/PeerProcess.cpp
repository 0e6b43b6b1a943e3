/*
 * Pins the process at the other end of a Unix socket. open() reads its credentials, then takes a
 * pidfd and an open maps file; the later checks use these two descriptors rather than the pid,
 * which can be reused. The destructor closes both, also after a failed open().
 */
#include "Platform/Security/PeerProcess/PeerProcess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef SO_PEERPIDFD
#define SO_PEERPIDFD 77
#endif

namespace {

int peerPidDescriptor(int socket, pid_t pid) {
    int pidfd = -1;
    socklen_t size = sizeof pidfd;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERPIDFD, &pidfd, &size) == 0) {
        return pidfd;
    }
    // Just a kernel without the option leads to the pid fallback; other failures keep errno for
    // open()'s message.
    if (errno != ENOPROTOOPT) {
        return -1;
    }
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

} // namespace

PeerProcess::~PeerProcess() {
    for (const int fd : {pidfd_, addressSpace_}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

// Expects a fresh peer, since its descriptors are overwritten without being closed.
bool PeerProcess::open(int socket, PeerProcess& peer, std::string& error) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        credentials.pid <= 0) {
        error = "peer credentials cannot be read";
        return false;
    }
    peer.pidfd_ = peerPidDescriptor(socket, credentials.pid);
    if (peer.pidfd_ < 0) {
        error = std::string("peer process cannot be pinned: ") + std::strerror(errno);
        return false;
    }
    peer.pid_ = credentials.pid;
    peer.uid_ = credentials.uid;
    const std::string maps = "/proc/" + std::to_string(credentials.pid) + "/maps";
    peer.addressSpace_ = ::open(maps.c_str(), O_RDONLY | O_CLOEXEC);
    if (peer.addressSpace_ < 0 || !peer.unchanged()) {
        error = "the address space of process " + std::to_string(credentials.pid) +
                " cannot be held: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool PeerProcess::stillAlive() const {
    // A pidfd turns readable when its process ends, so a zero-timeout poll returning 0 means it
    // still runs.
    pollfd watched{pidfd_, POLLIN, 0};
    return poll(&watched, 1, 0) == 0;
}

bool PeerProcess::unchanged() const {
    char first = 0;
    // Reading from offset 0 each time leaves no file position to reset.
    return stillAlive() && pread(addressSpace_, &first, 1, 0) == 1;
}
