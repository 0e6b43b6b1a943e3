#pragma once

#include "Platform/Xpc/XpcDictionary.h"

// The helper's side of one client connection.
class XpcPeerConnection {
public:
    virtual ~XpcPeerConnection() = default;

    // Queues `message` for the peer; a peer that has gone away drops it.
    virtual void send(const XpcDictionary& message) = 0;
    // Ends the connection; nothing more is read from or sent to the peer.
    virtual void cancel() = 0;
};
