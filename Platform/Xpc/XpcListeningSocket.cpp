/*
 * Obtains the socket on which the service accepts clients. openXpcListeningSocket first tries
 * activatedSocket; only when nothing was passed to this process does boundSocket check the name,
 * the directory and any old file at the path, in that order, before it binds and listens. Both
 * ways turn on SO_PASSCRED before the descriptor is returned, and each failure leaves its reason
 * in error.
 */
#include "Platform/Xpc/XpcListeningSocket.h"

#include "Platform/Xpc/XpcSocketDirectory.h"
#include "Platform/Xpc/XpcSocketIO.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kFirstActivatedDescriptor = 3;

// Reads errno, so it must be called before another call can overwrite it.
std::string systemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// SO_ACCEPTCONN is nonzero only after listen, so a connected or merely bound socket is refused
// too.
bool isListeningUnixStream(int fd) {
    int domain = 0;
    int type = 0;
    int listening = 0;
    socklen_t domainSize = sizeof domain;
    socklen_t typeSize = sizeof type;
    socklen_t listeningSize = sizeof listening;
    return getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &domainSize) == 0 && domain == AF_UNIX &&
           getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeSize) == 0 && type == SOCK_STREAM &&
           getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &listeningSize) == 0 &&
           listening != 0;
}

// The descriptor systemd passed to this very process: -1 when it passed none,
// -2 when what it passed cannot serve.
int activatedSocket(std::string& error) {
    const char* pid = std::getenv("LISTEN_PID");
    const char* count = std::getenv("LISTEN_FDS");
    // The variables are inherited by child processes; a pid other than ours means they were meant
    // for an ancestor.
    if (pid == nullptr || count == nullptr || std::atol(pid) != getpid()) {
        return -1;
    }
    // Evaluated before the variables are removed, because count points into the environment.
    const bool passed = std::atoi(count) >= 1;
    unsetenv("LISTEN_PID");
    unsetenv("LISTEN_FDS");
    unsetenv("LISTEN_FDNAMES");
    if (!passed || !isListeningUnixStream(kFirstActivatedDescriptor)) {
        error = "the activated descriptor is not a listening Unix stream socket";
        return -2;
    }
    // Activation leaves the descriptor open across exec; with this flag, programs the service
    // starts do not inherit it.
    fcntl(kFirstActivatedDescriptor, F_SETFD, FD_CLOEXEC);
    if (!xpcsocket::passCredentials(kFirstActivatedDescriptor)) {
        error = systemError("SO_PASSCRED on the activated socket");
        return -2;
    }
    return kFirstActivatedDescriptor;
}

// Removes a socket file nobody listens on; refuses a live socket or another file.
bool clearStaleSocket(const sockaddr_un& address, std::string& error) {
    struct stat info {};
    // lstat looks at the path itself, so a symbolic link is refused as not being a socket, even if
    // it leads to one.
    if (lstat(address.sun_path, &info) != 0) {
        // A missing file is success. For other errors the comma expression stores the message and
        // yields false.
        return errno == ENOENT || (error = systemError(address.sun_path), false);
    }
    if (!S_ISSOCK(info.st_mode)) {
        error = std::string(address.sun_path) + " exists and is not a socket";
        return false;
    }
    if (xpcsocket::isServed(address)) {
        error = std::string(address.sun_path) + " is served by another process";
        return false;
    }
    // The file has to go because bind fails on a path that already exists, even when no process
    // uses it.
    return unlink(address.sun_path) == 0 || (error = systemError(address.sun_path), false);
}

int boundSocket(const std::string& socketDirectory, const std::string& serviceName,
                std::string& error) {
    // The name must be one path component, as a slash or ".." would put the socket outside the
    // checked directory.
    if (serviceName.empty() || serviceName.find('/') != std::string::npos || serviceName == "." ||
        serviceName == "..") {
        error = "invalid service name '" + serviceName + "'";
        return -1;
    }
    const std::string path = socketDirectory + "/" + serviceName;
    sockaddr_un address;
    if (!xpcsocket::unixAddress(path, address)) {
        error = path + ": path too long for a socket";
        return -1;
    }
    if (!prepareXpcSocketDirectory(socketDirectory, error) || !clearStaleSocket(address, error)) {
        return -1;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Anyone may connect: the peer check decides who is served. Accepted
    // sockets inherit SO_PASSCRED, so every byte arrives with its sender.
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        chmod(address.sun_path, 0666) != 0 || !xpcsocket::passCredentials(fd) ||
        listen(fd, SOMAXCONN) != 0) {
        // The message is built before close, which could change errno.
        error = systemError(address.sun_path);
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    return fd;
}

} // namespace

int openXpcListeningSocket(const std::string& socketDirectory, const std::string& serviceName,
                           std::string& error) {
    const int activated = activatedSocket(error);
    // -2 ends here as well: an unusable activated descriptor is a failure and does not fall back
    // to binding a path.
    if (activated != -1) {
        return activated >= 0 ? activated : -1;
    }
    return boundSocket(socketDirectory, serviceName, error);
}
