#pragma once

#include <cstdint>
#include <string>

class IcmpEchoClient;

// What the log shows of one echo request and the round trip, when it had one.
struct IcmpEchoSummary {
    std::string text;
    std::uint16_t sequence = 0;
    double roundTripSeconds = 0.0;
};

// The receiver of an echo client's events. Every event comes on the thread
// that owns the client, from its event loop; the receiver may stop or delete
// the client inside any of them.
class IcmpEchoReceiver {
public:
    virtual void echoRequestSent(IcmpEchoClient& client, const IcmpEchoSummary& summary) = 0;
    virtual void echoRequestFailedToSend(IcmpEchoClient& client, const IcmpEchoSummary& summary,
                                         const std::string& error) = 0;
    virtual void echoReplyReceived(IcmpEchoClient& client, const IcmpEchoSummary& summary) = 0;
    // A reply with this client's identifier that answers no request still
    // waiting: a sequence never sent, a second copy, an altered payload.
    virtual void unexpectedEchoReplyReceived(IcmpEchoClient& client,
                                             const IcmpEchoSummary& summary) = 0;
    virtual void echoRequestTimedOut(IcmpEchoClient& client, const IcmpEchoSummary& summary) = 0;
    // Receiving failed; the client has stopped.
    virtual void echoClientFailed(IcmpEchoClient& client, const std::string& error) = 0;

protected:
    ~IcmpEchoReceiver() = default;
};
