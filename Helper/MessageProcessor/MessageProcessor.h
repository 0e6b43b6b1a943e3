#pragma once

#include "Helper/Utils/PinnedProgram.h"
#include "Helper/VPNConnectionManager/VPNConnectionManager.h"
#include "Platform/Xpc/XpcDictionary.h"
#include "Platform/Xpc/XpcPeerConnection.h"
#include "Shared/Protocol/Xpc.pb.h"

// Turns one message of a peer into at most one reply, served against the
// connection manager.
class MessageProcessor {
public:
    // Answers Version requests with the build's helper version; Pathes requests
    // are taken only when both paths lead to the packaged programs.
    explicit MessageProcessor(VPNConnectionManager& manager);
    // Answers with the version given (test builds of the helper play older and
    // newer helpers) and takes Pathes leading to the programs `pins` names.
    MessageProcessor(VPNConnectionManager& manager, int majorVersion, int minorVersion,
                     ProgramPins pins = packagedProgramPins());

    // Decodes "request", serves it and sends the reply holding "response" to
    // `peer`. An absent, empty or undecodable request gets no reply.
    void processMessage(const XpcDictionary& message, XpcPeerConnection& peer);
    // The complete response to a decoded request; its type is the request's.
    kavrin::XPCResponse processRequest(const kavrin::XPCRequest& request);
    VPNConnectionManager& manager() const { return manager_; }

private:
    bool takePathes(const kavrin::PathesRequest& pathes);

    VPNConnectionManager& manager_;
    const int majorVersion_;
    const int minorVersion_;
    const ProgramPins pins_;
};
