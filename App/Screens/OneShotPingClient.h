#pragma once

#include "Platform/Icmp/IcmpEchoClient.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// Measures the round trip to one host with a single echo request and hands
// the whole milliseconds, as text, to a callback; nothing when the host does
// not resolve, the request cannot be sent or an unexpected packet comes
// first. Without an answer the callback is never called. A new request
// replaces the running one, whose callback is then never called. Main
// thread only.
class OneShotPingClient : private IcmpEchoReceiver {
public:
    using ResultCallback = std::function<void(const std::optional<std::string>& milliseconds)>;

    // With the shared instance.
    static void pingHostname(const std::string& host, ResultCallback callback);
    static OneShotPingClient& sharedInstance();

    void pingHostnameAndResultCallBlock(const std::string& host, ResultCallback callback);

    const ResultCallback& resultCallback() const { return resultCallback_; }
    void setResultCallback(ResultCallback callback) { resultCallback_ = std::move(callback); }

private:
    void started(IcmpEchoClient& client);
    void finish(const std::optional<std::string>& result);

    void echoRequestSent(IcmpEchoClient& client, const IcmpEchoSummary& summary) override;
    void echoRequestFailedToSend(IcmpEchoClient& client, const IcmpEchoSummary& summary,
                                 const std::string& error) override;
    void echoReplyReceived(IcmpEchoClient& client, const IcmpEchoSummary& summary) override;
    void unexpectedEchoReplyReceived(IcmpEchoClient& client,
                                     const IcmpEchoSummary& summary) override;
    void echoRequestTimedOut(IcmpEchoClient& client, const IcmpEchoSummary& summary) override;
    void echoClientFailed(IcmpEchoClient& client, const std::string& error) override;

    std::unique_ptr<IcmpEchoClient> client_;
    ResultCallback resultCallback_;
};
