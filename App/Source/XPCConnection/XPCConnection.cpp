/*
 * Keeps a connection to the helper and carries protobuf requests and replies over it.
 * sendRequest() serializes the request, puts a deadline on it through ReplyWatch and passes the
 * decoded response, or a failure, to the caller. connect() and disconnect() change isConnected_ at
 * once, while an invalidated connection is released by a posted task. sendRequest() does not
 * connect by itself, so connect() has to come first.
 */
#include "App/Source/XPCConnection/XPCConnection.h"

#include "App/Source/XPCConnection/HelperSocketConnect.h"
#include "App/Source/XPCConnection/MainThreadSocketWatch.h"
#include "Platform/Lifetime/SharedInstance.h"
#include "Platform/Log/Log.h"
#include "Platform/Xpc/XpcSocketIO.h"
#include "Shared/Protocol/MessageCodec.h"

#include <QMetaObject>

XPCConnection& XPCConnection::sharedConnection() {
    return SharedInstance<XPCConnection>::current();
}

XPCConnection::XPCConnection(std::string socketPath, RequestDeadlines deadlines)
    : socketPath_(std::move(socketPath)), mainThreadContext_(std::make_unique<QObject>()),
      replyWatch_(mainThreadContext_.get(), deadlines) {}

XPCConnection::~XPCConnection() {
    // Released while the other members still exist, since its event handler refers to this object.
    connection_.reset();
}

// Queued even when called on the main thread, so the task runs after the caller has returned to
// the event loop. Tasks still waiting when the context is destroyed are dropped.
void XPCConnection::post(std::function<void()> task) {
    QMetaObject::invokeMethod(mainThreadContext_.get(), std::move(task), Qt::QueuedConnection);
}

bool XPCConnection::connect() {
    if (isConnected_) {
        return true;
    }
    // Filled only to reject an unusable path early; the connector builds its own address from
    // socketPath_.
    sockaddr_un address;
    if (!xpcsocket::unixAddress(socketPath_, address)) {
        Log::line("Failed to create XPC connection");
        return false;
    }
    QObject* context = mainThreadContext_.get();
    auto connection = std::make_unique<XpcClientConnection>(
        socketPath_,
        [context](XpcClientConnection::Task task) {
            QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
        },
        std::make_unique<MainThreadSocketWatch>(context));
    // The number ties a posted release to its connection. If connection 1 turns invalid and
    // connection 2 is made before the task runs, the task still carries 1 and leaves connection 2
    // alone.
    const std::uint64_t number = ++connectionNumber_;
    connection->setEventHandler(
        [this, number](const XpcEvent& event) { handleEvent(event, number); });
    connection->setConnector(HelperSocketConnect::connect);
    connection->resume();
    // This also lets go of a cancelled connection that disconnect() left in place.
    connection_ = std::move(connection);
    isConnected_ = true;
    return true;
}

bool XPCConnection::disconnect() {
    if (!isConnected_) {
        return true;
    }
    // Cancelled but not released here, so connectedWithoutGreeting() can still ask it.
    connection_->cancel();
    isConnected_ = false;
    return true;
}

bool XPCConnection::connectedWithoutGreeting() const {
    return connection_ && connection_->connectedWithoutGreeting();
}

// Runs on the main thread, also from inside a request or a cancel: only logs,
// and leaves the release of an invalidated connection to a later turn of the loop.
void XPCConnection::handleEvent(const XpcEvent& event, std::uint64_t connectionNumber) {
    switch (event.type) {
    case XpcEventType::ConnectionInterrupted:
        Log::line("XPC connection interupted");
        break;
    case XpcEventType::ConnectionInvalid:
        Log::line("XPC connection invalid, releasing");
        post([this, connectionNumber] {
            if (connectionNumber == connectionNumber_ && connection_) {
                connection_.reset();
                isConnected_ = false;
            }
        });
        break;
    case XpcEventType::TerminationImminent:
        Log::line("Unexpected XPC connection error");
        break;
    case XpcEventType::Message:
        Log::line("Unexpected XPC connection event");
        break;
    }
}

void XPCConnection::sendRequest(const kavrin::XPCRequest& request,
                                std::function<void(const kavrin::XPCResponse&)> completion,
                                std::function<void()> failure) {
    const auto fail = [this, failure] {
        if (failure) {
            post(failure);
        }
    };
    // Both are tested because setIsConnected() can change the flag without touching the
    // connection.
    if (!isConnected_ || !connection_) {
        Log::line("Request not sent: no connection to the helper");
        fail();
        return;
    }
    XpcDictionary message;
    message.setData("request", kavrin::protocol::serialize(request));
    if (message.data("request").empty()) {
        // The helper answers no empty request; it still goes out, as the
        // helper logs what it receives.
        connection_->send(message);
        fail();
        return;
    }
    // Watched only after both early returns, so a request that expects no answer does not push
    // back the deadlines of later ones. The lambda `fail` holds its own copy of `failure`, which
    // is why it can be moved here.
    auto watched = replyWatch_.watch(request, {std::move(completion), std::move(failure)});
    connection_->sendWithReply(
        message, [completion = std::move(watched.completion),
                  failure = std::move(watched.failure)](const std::optional<XpcDictionary>& reply) {
            kavrin::XPCResponse response;
            // This text is logged when there is no reply at all, as parse() is then skipped.
            std::string error = "no reply from the helper";
            if (!reply || !kavrin::protocol::parse(reply->data("response"), response, error)) {
                Log::notice("Error: %s", error.c_str());
                if (failure) {
                    failure();
                }
                return;
            }
            if (completion) {
                completion(response);
            }
        });
}
