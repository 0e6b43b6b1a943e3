/*
 * Pings one host from the Qt event loop and reports each result to a receiver. setUp() resolves
 * the host and opens the socket, then calls its completion; start() sends a request at once and
 * then one per interval. waiting_ maps the sequence number of each unanswered request to its send
 * time, and either a reply or a timeout takes the entry out. Timers, the lookup and the socket
 * notifier are all tied to context_, so stop() silences them by destroying it. Callbacks may stop
 * the client, so state is updated before they are called.
 */
#include "Platform/Icmp/IcmpEchoClient.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <cstring>
#include <netinet/in.h>

namespace {

// Qt gives the IPv4 address in host order, hence htonl, but the IPv6 bytes already in network
// order. A scope such as "%2" becomes 2, and none becomes 0. The port stays zero.
sockaddr_storage socketAddress(const QHostAddress& address) {
    sockaddr_storage storage{};
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto& v4 = reinterpret_cast<sockaddr_in&>(storage);
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(address.toIPv4Address());
    } else {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(storage);
        v6.sin6_family = AF_INET6;
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&v6.sin6_addr, bytes.c, sizeof bytes.c);
        v6.sin6_scope_id = address.scopeId().toUInt();
    }
    return storage;
}

// The first IPv4 address, else the first IPv6 one.
QHostAddress preferredAddress(const QList<QHostAddress>& addresses) {
    for (const auto& address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            return address;
        }
    }
    for (const auto& address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            return address;
        }
    }
    // A null address, which resolved() turns into a failure.
    return {};
}

// For example 0.0123456 seconds become "12.346 ms".
std::string milliseconds(double seconds) {
    return QString::number(seconds * 1000.0, 'f', 3).toStdString() + " ms";
}

} // namespace

IcmpEchoClient::IcmpEchoClient(std::string host) : host_(std::move(host)) {}

// A setup still pending is dropped without its completion being called.
IcmpEchoClient::~IcmpEchoClient() {
    stop();
}

void IcmpEchoClient::setUp(SetUpCompletion completion) {
    // Starting over discards the earlier socket, the requests still waiting and an earlier
    // completion that has not run.
    stop();
    completion_ = std::move(completion);
    context_ = std::make_unique<QObject>();
    const QString name = QString::fromStdString(host_);
    const QHostAddress literal(name);
    if (!literal.isNull()) {
        // Even a literal address goes through the event loop, so the completion does not run
        // inside setUp(), just as with a lookup.
        QTimer::singleShot(0, context_.get(), [this, literal] { resolved(literal, {}); });
        return;
    }
    QHostInfo::lookupHost(name, context_.get(), [this](const QHostInfo& info) {
        // The error text is passed along even when an address was found; resolved() uses it only
        // for a null address.
        const QHostAddress address = preferredAddress(info.addresses());
        resolved(address, info.error() != QHostInfo::NoError ? info.errorString().toStdString()
                                                             : "no IPv4 or IPv6 address");
    });
}

void IcmpEchoClient::resolved(const QHostAddress& address, const std::string& error) {
    // Moved out first, because stop() clears completion_ and the failure paths still have to call
    // it.
    auto completion = std::move(completion_);
    if (address.isNull()) {
        stop();
        completion(false, "Failed to resolve " + host_ + ": " + error);
        return;
    }
    std::string openError;
    socket_ = IcmpSocket::open(socketAddress(address), openError);
    if (!socket_) {
        stop();
        completion(false, openError);
        return;
    }
    address_ = address.toString().toStdString();
    auto* notifier =
        new QSocketNotifier(socket_->descriptor(), QSocketNotifier::Read, context_.get());
    QObject::connect(notifier, &QSocketNotifier::activated, context_.get(),
                     [this] { readReplies(); });
    // Called last, since the completion may start, stop or destroy the client.
    completion(true, {});
}

std::optional<IcmpSocket::Kind> IcmpEchoClient::socketKind() const {
    return socket_ ? std::optional(socket_->kind()) : std::nullopt;
}

void IcmpEchoClient::start() {
    if (!socket_) {
        return;
    }
    // Owned by context_, so the interval ends with stop(). The timer runs before the first request
    // goes out, because the receiver may stop the client during that send.
    auto* timer = new QTimer(context_.get());
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, context_.get(), [this] { sendEchoRequest(); });
    timer->start(interval_);
    sendEchoRequest();
}

void IcmpEchoClient::sendEchoRequest() {
    if (!socket_ || receiver_ == nullptr) {
        return;
    }
    // Sixteen bits wide, so 65535 is followed by 0. A request that fails to send uses up its
    // number too.
    const std::uint16_t sequence = nextSequence_++;
    const auto request =
        icmppacket::echoRequest(socket_->family(), socket_->identifier(), sequence);
    // Taken before the send, so the round trip includes the time spent in it.
    const auto sentAt = IcmpSocket::Clock::now();
    const int error = socket_->send(request);
    const auto sent = summary(sequence, std::to_string(icmppacket::kPayloadSize) + " bytes to " +
                                            address_ + ": icmp_seq=" + std::to_string(sequence));
    if (error != 0) {
        receiver_->echoRequestFailedToSend(*this, sent, std::strerror(error));
        return;
    }
    // Only a request that was sent waits for a reply; one that failed has been reported already
    // and must not time out as well.
    waiting_[sequence] = sentAt;
    if (replyTimeout_ != kNoReplyTimeout) {
        // This timer is not cancelled when the reply comes; timeOut() then finds no entry and does
        // nothing.
        QTimer::singleShot(replyTimeout_, Qt::PreciseTimer, context_.get(),
                           [this, sequence] { timeOut(sequence); });
    }
    receiver_->echoRequestSent(*this, sent);
}

void IcmpEchoClient::readReplies() {
    // The receiver may destroy the client while a packet is handled. The weak pointer is a local,
    // so it can be asked first, before socket_ or another member is touched.
    const std::weak_ptr<int> alive = alive_;
    while (!alive.expired() && socket_) {
        IcmpSocket::Packet packet;
        int error = 0;
        switch (socket_->receive(packet, error)) {
        case IcmpSocket::ReadResult::NothingWaiting:
            return;
        case IcmpSocket::ReadResult::Failed: {
            auto* receiver = receiver_;
            // Stopped before the receiver is told, so that a new setUp() from its callback is not
            // undone here.
            stop();
            if (receiver != nullptr) {
                receiver->echoClientFailed(*this, std::string("Failed to receive from ") +
                                                      address_ + ": " + std::strerror(error));
            }
            return;
        }
        case IcmpSocket::ReadResult::Packet:
            handlePacket(packet);
            break;
        }
    }
}

// Replies of other programs' requests, and other messages, pass unseen.
void IcmpEchoClient::handlePacket(const IcmpSocket::Packet& packet) {
    const auto reply = icmppacket::parseEchoReply(socket_->family(), packet.bytes.data(),
                                                  packet.bytes.size(), socket_->deliversIpHeader());
    if (!reply || reply->identifier != socket_->identifier() || receiver_ == nullptr) {
        return;
    }
    const std::string from = std::to_string(packet.bytes.size()) + " bytes from " + address_ +
                             ": icmp_seq=" + std::to_string(reply->sequence);
    const auto waiting = waiting_.find(reply->sequence);
    // No entry means a duplicate or a reply after its timeout: if number 7 is answered twice, the
    // first reply removes the entry and the second ends here. A reply with a damaged payload
    // leaves the entry, so its request can still be answered or time out.
    if (waiting == waiting_.end() || !reply->payloadIntact) {
        receiver_->unexpectedEchoReplyReceived(*this,
                                               summary(reply->sequence, from + " (unexpected)"));
        return;
    }
    const double roundTrip =
        std::chrono::duration<double>(packet.receivedAt - waiting->second).count();
    // Removed before the callback, since the receiver may stop or destroy the client.
    waiting_.erase(waiting);
    auto result = summary(reply->sequence, from + " time=" + milliseconds(roundTrip));
    result.roundTripSeconds = roundTrip;
    receiver_->echoReplyReceived(*this, result);
}

void IcmpEchoClient::timeOut(std::uint16_t sequence) {
    const auto waiting = waiting_.find(sequence);
    if (waiting == waiting_.end() || receiver_ == nullptr) {
        return;
    }
    // The time really waited, which can exceed the configured timeout when the event loop was
    // busy.
    const double waited =
        std::chrono::duration<double>(IcmpSocket::Clock::now() - waiting->second).count();
    waiting_.erase(waiting);
    auto result =
        summary(sequence, "no reply from " + address_ + ": icmp_seq=" + std::to_string(sequence) +
                              " within " + milliseconds(waited));
    result.roundTripSeconds = waited;
    receiver_->echoRequestTimedOut(*this, result);
}

// Leaves roundTripSeconds at its default; handlePacket() and timeOut() fill it in once they have
// measured a time.
IcmpEchoSummary IcmpEchoClient::summary(std::uint16_t sequence, const std::string& text) const {
    IcmpEchoSummary result;
    result.text = text;
    result.sequence = sequence;
    return result;
}

void IcmpEchoClient::stop() {
    // The context goes before the socket, so the notifier is gone by the time its descriptor is
    // closed. The sequence counter and receiver are kept, so numbering continues after another
    // setUp().
    context_.reset();
    socket_.reset();
    waiting_.clear();
    completion_ = nullptr;
}
