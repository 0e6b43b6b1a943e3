#pragma once

#include "Platform/Xpc/XpcFrame.h"
#include "Platform/Xpc/XpcSocketIO.h"

#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

// A client of the helper's socket at the level of bytes.

// A connected socket; -1 when the helper's socket cannot be reached.
inline int connectRaw(const std::string& path) {
    sockaddr_un address;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (!xpcsocket::unixAddress(path, address) ||
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether the helper's greeting came (within 30 s): what is written after it
// is read as requests.
inline bool awaitGreeting(int fd) {
    const std::string expected = xpcframe::greeting();
    std::string greeting(expected.size(), '\0');
    timeval bound{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    const ssize_t got = recv(fd, greeting.data(), greeting.size(), MSG_WAITALL);
    timeval none{0, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &none, sizeof none);
    return got == static_cast<ssize_t>(greeting.size()) && greeting == expected;
}

// A connection the helper has admitted; -1 when it did not.
inline int connectGreeted(const std::string& path) {
    const int fd = connectRaw(path);
    if (fd >= 0 && !awaitGreeting(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}
