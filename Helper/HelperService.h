#pragma once

#include "Helper/Authorization/PeerAuthorization.h"
#include "Helper/MessageProcessor/MessageProcessor.h"
#include "Platform/Security/CodeSigning/CodeRequirement.h"
#include "Platform/Xpc/XpcSocketPeer.h"

#include <memory>

// The helper's service: the listener on the helper's label, the checks of
// every new peer (who it is, then its code signature against the helper's own
// information list) before anything it sends is read, and the peer handler
// that gives each message to the request processor.
class HelperService {
public:
    explicit HelperService(MessageProcessor& processor);

    // Serves until SIGTERM, then ends the live connection as Disconnect does
    // and ends the process; returns only when the listener cannot be created,
    // with the exit status 1.
    int run();

private:
    void acceptPeer(const std::shared_ptr<XpcSocketPeer>& peer, const CodeRequirement& requirement);

    MessageProcessor& processor_;
    PeerAuthorization authorization_;
};
