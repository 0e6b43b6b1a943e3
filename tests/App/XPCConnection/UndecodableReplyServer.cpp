/*
 * Serves one client on a Unix socket: it sends the greeting, gathers bytes until a whole request
 * is there, answers with undecodable data and waits for the client to close. The socket listens
 * before the thread starts, so a client can connect once the constructor returns. The destructor
 * wakes a waiting accept() by shutting the socket down, then joins, so a client must have closed
 * by then.
 */
#include "tests/App/XPCConnection/UndecodableReplyServer.h"

#include "Platform/Xpc/XpcFrame.h"
#include "Platform/Xpc/XpcFrameBuffer.h"
#include "Platform/Xpc/XpcSocketIO.h"

#include <sys/socket.h>
#include <unistd.h>

UndecodableReplyServer::UndecodableReplyServer() {
    socketPath_ = (directory_ / "service").string();
    sockaddr_un address;
    xpcsocket::unixAddress(socketPath_, address);
    listening_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bind(listening_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    listen(listening_, 1);
    thread_ = std::thread([this] { serve(); });
}

UndecodableReplyServer::~UndecodableReplyServer() {
    shutdown(listening_, SHUT_RDWR);
    thread_.join();
    close(listening_);
}

void UndecodableReplyServer::serve() {
    const int client = accept(listening_, nullptr, nullptr);
    if (client < 0) {
        return;
    }
    xpcsocket::writeAll(client, xpcframe::greeting());
    XpcFrameBuffer frames;
    XpcDictionary request;
    std::string error;
    while (frames.next(request, error) == XpcFrameBuffer::Result::NeedMore) {
        const std::string bytes = xpcsocket::readSome(client);
        if (bytes.empty()) {
            close(client);
            return;
        }
        frames.append(bytes);
    }
    XpcDictionary reply = XpcDictionary::createReply(request);
    // In protobuf, 0x08 announces a varint for field 1; with no byte after it, parsing fails.
    reply.setData("response", std::string("\x08", 1));
    xpcsocket::writeAll(client, xpcframe::encode(reply));
    char byte;
    recv(client, &byte, 1, 0); // until the client goes
    close(client);
}
