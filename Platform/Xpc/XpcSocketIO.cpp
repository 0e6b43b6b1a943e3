/*
 * Wraps the socket calls used for reading, writing, addressing and probing. The read and write
 * loops retry after EINTR, and both reads return an empty string for end of stream and for error
 * alike, so a caller cannot tell these apart. readSomeFrom depends on passCredentials having been
 * applied to the socket, or to the listener it was accepted from. isServed probes by connecting,
 * while isListening only reads the kernel's table.
 */
#include "Platform/Xpc/XpcSocketIO.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace xpcsocket {

namespace {

// Descriptors a peer passed along are not wanted: they only use up ours.
void closeReceivedDescriptors(cmsghdr* header) {
    // cmsg_len includes the header. With a 16-byte header and two 4-byte descriptors it is 24, and
    // (24 - 16) / 4 gives 2.
    const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < count; ++i) {
        int fd = -1;
        std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
        ::close(fd);
    }
}

} // namespace

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        // send may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string readSome(int fd) {
    char buffer[16384];
    for (;;) {
        const ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
        if (received < 0 && errno == EINTR) {
            continue;
        }
        return received > 0 ? std::string(buffer, static_cast<std::size_t>(received))
                            : std::string();
    }
}

std::string readSomeFrom(int fd, ucred& sender) {
    char buffer[16384];
    // Aligned for cmsghdr because the CMSG macros access this memory through that type.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    for (;;) {
        iovec vector{buffer, sizeof buffer};
        msghdr message{};
        message.msg_iov = &vector;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        // Descriptors arrive already marked close-on-exec, so a program started by another thread
        // before they are closed below does not inherit them.
        const ssize_t received = ::recvmsg(fd, &message, MSG_CMSG_CLOEXEC);
        if (received < 0 && errno == EINTR) {
            continue;
        }
        // Cleared first, so a read without credentials reports pid 0 and not the sender of an
        // earlier read.
        sender = {};
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
             header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_CREDENTIALS &&
                header->cmsg_len == CMSG_LEN(sizeof(ucred))) {
                std::memcpy(&sender, CMSG_DATA(header), sizeof sender);
            } else if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS) {
                closeReceivedDescriptors(header);
            }
        }
        return received > 0 ? std::string(buffer, static_cast<std::size_t>(received))
                            : std::string();
    }
}

bool passCredentials(int fd) {
    const int on = 1;
    return ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) == 0;
}

bool unixAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    // The terminating zero needs a byte too: where sun_path holds 108 bytes, a path of 107 fits
    // and one of 108 is refused.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool isServed(const sockaddr_un& address) {
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        return false;
    }
    // The connection is real: the listener sees a client that hangs up at once.
    const bool served =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return served;
}

// /proc/net/unix: "Num RefCount Protocol Flags Type St Inode Path", the flag
// __SO_ACCEPTCON (0x10000) set on a listening socket.
bool isListening(const std::string& path) {
    std::ifstream table("/proc/net/unix");
    std::string line;
    // The first line holds the column headings.
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string number, references, protocol, flags, type, state, inode;
        fields >> number >> references >> protocol >> flags >> type >> state >> inode;
        std::string listed;
        // Takes the rest of the line, so a path containing spaces stays whole; a socket without a
        // path leaves listed empty.
        std::getline(fields >> std::ws, listed);
        if (listed == path && (std::strtoul(flags.c_str(), nullptr, 16) & 0x10000) != 0) {
            return true;
        }
    }
    return false;
}

} // namespace xpcsocket
