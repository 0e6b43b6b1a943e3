#include "App/Screens/OneShotPingClient.h"

#include "Platform/Lifetime/SharedInstance.h"

#include <cstdio>

void OneShotPingClient::pingHostname(const std::string& host, ResultCallback callback) {
    sharedInstance().pingHostnameAndResultCallBlock(host, std::move(callback));
}

OneShotPingClient& OneShotPingClient::sharedInstance() {
    return SharedInstance<OneShotPingClient>::current();
}

void OneShotPingClient::pingHostnameAndResultCallBlock(const std::string& host,
                                                       ResultCallback callback) {
    resultCallback_ = std::move(callback);
    client_ = std::make_unique<IcmpEchoClient>(host);
    client_->setReceiver(this);
    client_->setReplyTimeout(IcmpEchoClient::kNoReplyTimeout);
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

void OneShotPingClient::echoRequestSent(IcmpEchoClient&, const IcmpEchoSummary&) {}

void OneShotPingClient::echoRequestFailedToSend(IcmpEchoClient&, const IcmpEchoSummary&,
                                                const std::string&) {
    finish(std::nullopt);
}

// The client's round trip runs from just before the send to the kernel's
// time of receipt; times taken at the events could come out shorter than the
// real round trip when the event loop is late with the first.
void OneShotPingClient::echoReplyReceived(IcmpEchoClient&, const IcmpEchoSummary& summary) {
    char text[32];
    std::snprintf(text, sizeof text, "%.f", summary.roundTripSeconds * 1000.0);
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
