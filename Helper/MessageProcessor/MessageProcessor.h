#pragma once

#include "VPNConnectionManager.h"
#include "Xpc.pb.h"
#include "XpcDictionary.h"
#include "XpcPeerConnection.h"

// Turns one message of a peer into at most one reply, served against the
// connection manager.
class MessageProcessor {
public:
    explicit MessageProcessor(VPNConnectionManager& manager);

    // Decodes "request", serves it and sends the reply holding "response" to
    // `peer`. An absent, empty or undecodable request gets no reply.
    void processMessage(const XpcDictionary& message, XpcPeerConnection& peer);
    // The complete response to a decoded request; its type is the request's.
    kavrin::XPCResponse processRequest(const kavrin::XPCRequest& request);

private:
    VPNConnectionManager& manager_;
};
