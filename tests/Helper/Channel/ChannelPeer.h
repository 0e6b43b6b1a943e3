#pragma once

#include "Platform/Xpc/XpcClientConnection.h"
#include "Shared/Protocol/MessageCodec.h"

#include <chrono>
#include <future>
#include <optional>
#include <string>

// A client of the helper at the level of dictionaries, for messages the
// application's client never sends. The test executable is signed, so the
// helper serves it.
class ChannelPeer {
public:
    using Reply = std::optional<XpcDictionary>;

    explicit ChannelPeer(const std::string& socketPath) : connection_(socketPath, {}) {
        connection_.resume();
    }

    std::shared_future<Reply> send(const XpcDictionary& message) {
        auto promise = std::make_shared<std::promise<Reply>>();
        connection_.sendWithReply(message,
                                  [promise](const Reply& reply) { promise->set_value(reply); });
        return promise->get_future().share();
    }

    std::shared_future<Reply> send(const kavrin::XPCRequest& request) {
        return send(dictionary(kavrin::protocol::serialize(request)));
    }

    // The decoded response to `request`; nothing when none came.
    std::optional<kavrin::XPCResponse> ask(const kavrin::XPCRequest& request) {
        return response(send(request));
    }

    static std::optional<kavrin::XPCResponse> response(const std::shared_future<Reply>& pending) {
        if (pending.wait_for(kReplyBound) != std::future_status::ready || !pending.get()) {
            return std::nullopt;
        }
        kavrin::XPCResponse decoded;
        std::string error;
        if (!kavrin::protocol::parse(pending.get()->data("response"), decoded, error)) {
            return std::nullopt;
        }
        return decoded;
    }

    static XpcDictionary dictionary(const std::string& requestBytes) {
        XpcDictionary message;
        message.setData("request", requestBytes);
        return message;
    }

    static kavrin::XPCRequest request(kavrin::Type type) {
        kavrin::XPCRequest request;
        request.set_type(type);
        return request;
    }

    XpcClientConnection& connection() { return connection_; }

private:
    // Only so that a reply that never comes fails the test instead of hanging it.
    static constexpr auto kReplyBound = std::chrono::seconds(30);

    XpcClientConnection connection_;
};
