/*
 * Sends each log text as one datagram over a Unix socket. The constructor connects, and a send
 * that fails closes the socket and tries one new connection. A socket_ of -1 is the single mark of
 * being down, and the methods rely on it to avoid using or closing a dead descriptor. There is no
 * lock here, so callers must take turns, as Log does with its mutex.
 */
#include "Platform/Log/SyslogConnection.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

SyslogConnection::SyslogConnection(std::string socketPath, std::string ident, int facility)
    : socketPath_(std::move(socketPath)), ident_(std::move(ident)), facility_(facility) {
    connectSocket();
}

SyslogConnection::~SyslogConnection() {
    disconnect();
}

bool SyslogConnection::connectSocket() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its closing null too, so one that exactly fills sun_path is refused.
    // socket_ is still -1 at this point.
    if (socketPath_.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
    socket_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket_ >= 0 &&
        connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Resets socket_ to -1, which makes the return below answer false.
        disconnect();
    }
    return socket_ >= 0;
}

void SyslogConnection::disconnect() {
    if (socket_ >= 0) {
        close(socket_);
        socket_ = -1;
    }
}

// The traditional format every log daemon reads: "<PRI>Mmm dd hh:mm:ss ident[pid]: text".
std::string SyslogConnection::datagram(int priority, const std::string& text) const {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char header[96];
    // Facility and priority share one number: LOG_DAEMON (24) with LOG_NOTICE (5) gives <29>.
    // Cutting the ident to 48 bytes leaves room in the fixed header for the process id; the text
    // is appended outside it and is not cut.
    std::snprintf(header, sizeof header, "<%d>%s %2d %02d:%02d:%02d %s[%d]: ", facility_ | priority,
                  kMonths[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  ident_.substr(0, 48).c_str(), static_cast<int>(getpid()));
    return header + text;
}

bool SyslogConnection::send(int priority, const std::string& text) {
    if (socket_ < 0) {
        return false;
    }
    const std::string message = datagram(priority, text);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::send(socket_, message.data(), message.size(), MSG_NOSIGNAL) >= 0) {
            return true;
        }
        // A second failure also ends here, with the socket closed, so later calls stop at the
        // first test.
        disconnect();
        if (attempt == 0 && !connectSocket()) {
            return false;
        }
    }
    return false;
}
