#pragma once

#include "Platform/Icmp/IcmpEchoReceiver.h"
#include "Platform/Icmp/IcmpSocket.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QHostAddress;
class QObject;

// The ICMP echo client of one host. Set-up resolves the host without
// blocking (its first IPv4 address, an IPv6 one when it has none) and opens
// the socket; start sends one echo request at once and one every interval,
// each with its own reply time-out. Set-up completion and events all run on
// the thread that owns the client, from its Qt event loop. After stop (or
// destruction) nothing more is delivered, not even what was already due.
class IcmpEchoClient {
public:
    using SetUpCompletion = std::function<void(bool success, const std::string& error)>;

    explicit IcmpEchoClient(std::string host);
    ~IcmpEchoClient();
    IcmpEchoClient(const IcmpEchoClient&) = delete;
    IcmpEchoClient& operator=(const IcmpEchoClient&) = delete;

    const std::string& host() const { return host_; }
    void setReceiver(IcmpEchoReceiver* receiver) { receiver_ = receiver; }
    // Each request waits this long for its reply; kNoReplyTimeout waits for good.
    void setReplyTimeout(std::chrono::milliseconds timeout) { replyTimeout_ = timeout; }
    static constexpr std::chrono::milliseconds kNoReplyTimeout{0};
    void setInterval(std::chrono::milliseconds interval) { interval_ = interval; }

    // The completion runs later, never inside this call.
    void setUp(SetUpCompletion completion);
    // After a successful set-up: the first request now, then one per interval.
    void start();
    // After a successful set-up: one echo request.
    void sendEchoRequest();
    void stop();

    // The socket in use after a successful set-up.
    std::optional<IcmpSocket::Kind> socketKind() const;

private:
    void resolved(const QHostAddress& address, const std::string& error);
    void readReplies();
    void handlePacket(const IcmpSocket::Packet& packet);
    void timeOut(std::uint16_t sequence);
    IcmpEchoSummary summary(std::uint16_t sequence, const std::string& text) const;

    std::string host_;
    std::string address_;
    IcmpEchoReceiver* receiver_ = nullptr;
    std::chrono::milliseconds replyTimeout_{1000};
    std::chrono::milliseconds interval_{1000};
    SetUpCompletion completion_;
    // Owns every callback, notifier and timer: dropping it drops them all.
    std::unique_ptr<QObject> context_;
    std::unique_ptr<IcmpSocket> socket_;
    std::uint16_t nextSequence_ = 0;
    std::map<std::uint16_t, IcmpSocket::Clock::time_point> waiting_;
    // Expires with the client, so a loop can tell that an event deleted it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
