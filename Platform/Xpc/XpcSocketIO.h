#pragma once

#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>

// Small blocking socket operations shared by both ends of the channel.
namespace xpcsocket {

// Writes every byte (no SIGPIPE); false once the peer has gone.
bool writeAll(int fd, std::string_view bytes);

// Reads what is there (at most one buffer); empty on end of stream or error.
std::string readSome(int fd);

// Like readSome, on a socket with SO_PASSCRED: `sender` gets the credentials
// the kernel attached to what was read (the kernel never hands out bytes of
// two senders in one read); pid 0 when none were attached.
std::string readSomeFrom(int fd, ucred& sender);

// Asks the kernel to attach the sender's credentials to everything received.
bool passCredentials(int fd);

// The address of the socket file `path`; false when the path is too long.
bool unixAddress(const std::string& path, sockaddr_un& address);

// Whether a process accepts connections on the socket at `address`.
bool isServed(const sockaddr_un& address);
// Whether a socket of this network namespace listens on `path`, seen without
// connecting to it, so the listener gets no client to check and refuse.
bool isListening(const std::string& path);

} // namespace xpcsocket
