#pragma once

#include "Platform/Xpc/XpcClientConnection.h"
#include "Shared/Protocol/MessageCodec.h"

#include <chrono>
#include <future>
#include <optional>
#include <string>

// Sends requests to a running helper over its real socket, one at a time, as
// the application does. The calling executable must be signed to be served.
class SignedHelperClient {
public:
    explicit SignedHelperClient(const std::string& socketPath) : connection_(socketPath, {}) {
        connection_.resume();
    }

    // The reply, or nothing when none came.
    std::optional<kavrin::XPCResponse> send(const kavrin::XPCRequest& request) {
        XpcDictionary message;
        message.setData("request", kavrin::protocol::serialize(request));
        auto reply = std::make_shared<std::promise<std::optional<XpcDictionary>>>();
        auto future = reply->get_future();
        connection_.sendWithReply(message, [reply](const std::optional<XpcDictionary>& answer) {
            reply->set_value(answer);
        });
        // Bounded only so a broken helper fails the test instead of hanging it.
        if (future.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
            return std::nullopt;
        }
        const auto answer = future.get();
        kavrin::XPCResponse response;
        std::string error;
        if (!answer || !kavrin::protocol::parse(answer->data("response"), response, error)) {
            return std::nullopt;
        }
        return response;
    }

    std::optional<kavrin::XPCResponse> pathes(const std::string& ovpnPath) {
        kavrin::XPCRequest request;
        request.set_type(kavrin::PATHES);
        request.mutable_pathes()->set_ovpnpath(ovpnPath);
        request.mutable_pathes()->set_pppdpath("/usr/sbin/pppd");
        return send(request);
    }

    std::optional<kavrin::XPCResponse> connect(const kavrin::Server& server) {
        kavrin::XPCRequest request;
        request.set_type(kavrin::CONNECT);
        *request.mutable_connect() = server;
        return send(request);
    }

    std::optional<kavrin::XPCResponse> ofType(kavrin::Type type) {
        kavrin::XPCRequest request;
        request.set_type(type);
        return send(request);
    }

private:
    XpcClientConnection connection_;
};
