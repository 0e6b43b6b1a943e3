#pragma once

#include "App/Source/XPCConnection/ReplyWatch.h"
#include "App/Source/XPCConnection/RequestDeadlines.h"
#include "Platform/Xpc/XpcClientConnection.h"
#include "Shared/Protocol/Xpc.pb.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The application's channel to KavrinHelper. Used on the Qt main thread only;
// completions and failures run there too.
class XPCConnection {
public:
    static XPCConnection& sharedConnection();
    // A client of the helper socket at `socketPath` (tests); the shared one
    // uses the helper's label.
    explicit XPCConnection(std::string socketPath,
                           RequestDeadlines deadlines = RequestDeadlines::helperBounds());
    ~XPCConnection();
    XPCConnection(const XPCConnection&) = delete;
    XPCConnection& operator=(const XPCConnection&) = delete;

    // True when a connection is held afterwards.
    bool connect();
    // Cancels the held connection; always true.
    bool disconnect();
    // `completion` gets every reply that decodes. `failure` runs once instead
    // when the completion never will: no connection held, a request that goes
    // out empty (the helper answers none), an error in place of the reply, or
    // a reply that does not decode, or no reply by the request's deadline.
    void sendRequest(const kavrin::XPCRequest& request,
                     std::function<void(const kavrin::XPCResponse&)> completion,
                     std::function<void()> failure = {});

    // Whether the helper took the last connection made and has not greeted on
    // it, while it lasted or to this moment.
    bool connectedWithoutGreeting() const;

    bool isConnected() const { return isConnected_; }
    void setIsConnected(bool connected) { isConnected_ = connected; }

private:
    void handleEvent(const XpcEvent& event, std::uint64_t connectionNumber);
    void post(std::function<void()> task);

    const std::string socketPath_;
    std::unique_ptr<QObject> mainThreadContext_;
    ReplyWatch replyWatch_;
    std::unique_ptr<XpcClientConnection> connection_;
    std::uint64_t connectionNumber_ = 0;
    bool isConnected_ = false;
};
