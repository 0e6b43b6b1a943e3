/*
 * Serves the helper's protocol on a Unix socket with one thread that accepts and one more for each
 * client. A request passes from the frame buffer in serve() to answer(), which builds the usual
 * reply and then withholds or spoils it if the type is the target. The mutex guards the request
 * count and the lists of clients and threads while those threads run.
 */
#include "tests/support/helper/MisbehavingHelper.h"

#include "Platform/Xpc/XpcDictionary.h"
#include "Platform/Xpc/XpcFrame.h"
#include "Platform/Xpc/XpcFrameBuffer.h"
#include "Platform/Xpc/XpcSocketIO.h"
#include "Shared/Protocol/MessageCodec.h"

#include <chrono>
#include <sys/socket.h>
#include <unistd.h>

namespace {

kavrin::XPCResponse usualAnswer(kavrin::Type type) {
    kavrin::XPCResponse response;
    response.set_type(type);
    switch (type) {
    case kavrin::VERSION:
        response.mutable_version()->set_majorversion(1);
        response.mutable_version()->set_minorversion(0);
        break;
    case kavrin::PATHES:
        response.mutable_pathes()->set_status(kavrin::OK);
        break;
    case kavrin::STATUS:
        response.mutable_status()->set_status(kavrin::DISCONNECTED);
        break;
    case kavrin::CONNECT:
        response.mutable_connect()->set_status(kavrin::FAIL);
        response.mutable_connect()->set_extstatus(kavrin::AuthFailed);
        break;
    case kavrin::DISCONNECT:
        response.mutable_disconnect()->set_status(kavrin::OK);
        break;
    }
    return response;
}

} // namespace

MisbehavingHelper::MisbehavingHelper(Misbehaviour misbehaviour, kavrin::Type target)
    : misbehaviour_(misbehaviour), target_(target) {
    socketPath_ = (directory_.path() / "service").string();
    sockaddr_un address;
    xpcsocket::unixAddress(socketPath_, address);
    listening_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bind(listening_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    listen(listening_, 4);
    acceptor_ = std::thread([this] { acceptClients(); });
}

MisbehavingHelper::~MisbehavingHelper() {
    // Makes the blocked accept4 fail, which ends the acceptor. It is joined first so that the
    // lists of clients and threads no longer grow.
    shutdown(listening_, SHUT_RDWR);
    acceptor_.join();
    {
        std::lock_guard lock(mutex_);
        // Wakes threads blocked reading from a client. The lock is released before the joins,
        // since answer() may still need it to finish.
        for (const int client : clients_) {
            shutdown(client, SHUT_RDWR);
        }
    }
    for (auto& server : servers_) {
        server.join();
    }
    // Closed only after the joins, so no thread can use a descriptor number that has been given
    // out again.
    for (const int client : clients_) {
        close(client);
    }
    close(listening_);
}

bool MisbehavingHelper::waitForTargetRequest() {
    std::unique_lock lock(mutex_);
    return targetCame_.wait_for(lock, std::chrono::seconds(30),
                                [this] { return targetRequests_ > 0; });
}

void MisbehavingHelper::acceptClients() {
    for (;;) {
        const int client = accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            return;
        }
        // Sent before the serving thread starts, so the greeting precedes any reply.
        xpcsocket::writeAll(client, xpcframe::greeting());
        std::lock_guard lock(mutex_);
        clients_.push_back(client);
        servers_.emplace_back([this, client] { serve(client); });
    }
}

void MisbehavingHelper::serve(int client) {
    XpcFrameBuffer frames;
    for (;;) {
        XpcDictionary request;
        std::string error;
        const auto result = frames.next(request, error);
        // One read can bring several messages, so those already buffered are answered before the
        // next read.
        if (result == XpcFrameBuffer::Result::Message) {
            answer(client, request);
            continue;
        }
        const std::string bytes = xpcsocket::readSome(client);
        if (result != XpcFrameBuffer::Result::NeedMore || bytes.empty() || !frames.append(bytes)) {
            return;
        }
    }
}

void MisbehavingHelper::answer(int client, const XpcDictionary& request) {
    kavrin::XPCRequest decoded;
    std::string error;
    // A request that cannot be decoded gets no reply and is not counted.
    if (!kavrin::protocol::parse(request.data("request"), decoded, error)) {
        return;
    }
    XpcDictionary reply = XpcDictionary::createReply(request);
    reply.setData("response", kavrin::protocol::serialize(usualAnswer(decoded.type())));
    if (decoded.type() == target_) {
        {
            // Counted before any reply is written, so waitForTargetRequest() may return while the
            // reply is still to come.
            std::lock_guard lock(mutex_);
            ++targetRequests_;
        }
        targetCame_.notify_all();
        switch (misbehaviour_) {
        case Misbehaviour::NeverAnswers:
            return;
        case Misbehaviour::AnswersAnotherMessageId:
            // A request with id 7 is answered under id 1007, which does not match the one the
            // client waits for.
            reply.setMessageId(request.messageId() + 1000);
            break;
        case Misbehaviour::AnswersUndecodable:
            // In protobuf's wire format this byte announces a field whose value is then missing,
            // so parsing fails.
            reply.setData("response", std::string("\x08", 1));
            break;
        }
    }
    xpcsocket::writeAll(client, xpcframe::encode(reply));
}
