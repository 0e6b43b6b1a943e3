#pragma once

#include <string>

// One datagram connection to the system log socket, opened once. A failed
// send reconnects once and sends again (the log daemon restarted); when there
// is no socket, or the reconnect fails, the connection stays down and send()
// answers false at once, without touching the socket path again.
class SyslogConnection {
public:
    static constexpr const char* kSystemSocket = "/dev/log";

    SyslogConnection(std::string socketPath, std::string ident, int facility);
    ~SyslogConnection();
    SyslogConnection(const SyslogConnection&) = delete;
    SyslogConnection& operator=(const SyslogConnection&) = delete;

    bool isConnected() const { return socket_ >= 0; }

    // True when the log daemon took the line.
    bool send(int priority, const std::string& text);

private:
    bool connectSocket();
    void disconnect();
    std::string datagram(int priority, const std::string& text) const;

    const std::string socketPath_;
    const std::string ident_;
    const int facility_;
    int socket_ = -1;
};
