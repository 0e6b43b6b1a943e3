#include "App/Screens/OneShotPingClient.h"

#include <cstdio>

void OneShotPingClient::pingHostname(const std::string& host, ResultCallback callback) {
    sharedInstance().pingHostnameAndResultCallBlock(host, std::move(callback));
}

OneShotPingClient& OneShotPingClient::sharedInstance() {
    static OneShotPingClient instance;
    return instance;
}

void OneShotPingClient::pingHostnameAndResultCallBlock(const std::string& host,
                                                       ResultCallback callback) {
    resultCallback_ = std::move(callback);
    sendTime_.reset();
    client_ = std::make_unique<IcmpEchoClient>(host);
    client_->setReceiver(this);
    IcmpEchoClient* client = client_.get();
    client_->setUp([this, client](bool success, const std::string&) {
        if (success) {
            started(*client);
        } else {
            finish(std::nullopt);
        }
    });
}

void OneShotPingClient::started(IcmpEchoClient& client) {
    client.sendEchoRequest();
}

// The client is dropped first: the callback may start the next measurement.
void OneShotPingClient::finish(const std::optional<std::string>& result) {
    client_.reset();
    const ResultCallback callback = resultCallback_;
    if (callback) {
        callback(result);
    }
}

void OneShotPingClient::echoRequestSent(IcmpEchoClient&, const IcmpEchoSummary&) {
    sendTime_ = std::chrono::steady_clock::now();
}

void OneShotPingClient::echoRequestFailedToSend(IcmpEchoClient&, const IcmpEchoSummary&,
                                                const std::string&) {
    finish(std::nullopt);
}

void OneShotPingClient::echoReplyReceived(IcmpEchoClient&, const IcmpEchoSummary&) {
    const auto elapsed =
        std::chrono::steady_clock::now() - sendTime_.value_or(std::chrono::steady_clock::now());
    char text[32];
    std::snprintf(text, sizeof text, "%.f",
                  std::chrono::duration<double>(elapsed).count() * 1000.0);
    finish(std::string(text));
}

void OneShotPingClient::unexpectedEchoReplyReceived(IcmpEchoClient&, const IcmpEchoSummary&) {
    finish(std::nullopt);
}

// No time-out ends a measurement: without an answer there is no result.
void OneShotPingClient::echoRequestTimedOut(IcmpEchoClient&, const IcmpEchoSummary&) {}

void OneShotPingClient::echoClientFailed(IcmpEchoClient&, const std::string&) {
    finish(std::nullopt);
}
