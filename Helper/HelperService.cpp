#include "Helper/HelperService.h"

#include "BuildSettings.h"
#include "Helper/EmbeddedPlists.h"
#include "Platform/Log/Log.h"
#include "Platform/Security/CodeSigning/AuthorizedClients.h"
#include "Platform/Security/CodeSigning/PeerCodeCheck.h"
#include "Platform/Xpc/XpcListener.h"
#include "SigningTrustAnchor.h"

#include <csignal>

HelperService::HelperService(MessageProcessor& processor) : processor_(processor) {}

int HelperService::run() {
    std::string error;
    const auto requirement = authorizedClientRequirement(embeddedInfoPlist(), error);
    std::unique_ptr<XpcListener> listener;
    if (requirement) {
        listener = XpcListener::create(kXPCServiceIdentifier, error);
    }
    if (!listener) {
        Log::notice("Cannot listen: %s", error.c_str());
        Log::line("Failed to create service");
        return 1;
    }
    Log::line("Configuring connection event handler for helper");
    listener->setPeerHandler([this, &requirement](const std::shared_ptr<XpcSocketPeer>& peer) {
        acceptPeer(peer, *requirement);
    });
    listener->run();
    // A tunnel must not outlive the helper that alone can end it, nor its
    // files (the password among them) stay behind.
    processor_.manager().disconnectForExit();
    // Termination was announced to the peers; now end as SIGTERM ends a process.
    std::signal(SIGTERM, SIG_DFL);
    std::raise(SIGTERM);
    return 0;
}

void HelperService::acceptPeer(const std::shared_ptr<XpcSocketPeer>& peer,
                               const CodeRequirement& requirement) {
    Log::line("Configuring message event handler for helper.");
    std::string reason;
    if (!peerSatisfiesRequirement(peer->socketDescriptor(), requirement, kSigningTrustAnchor,
                                  reason)) {
        Log::notice("Refused a client that fails the code-signing requirement: %s", reason.c_str());
        peer->cancel();
        return;
    }
    // The handler lives inside the peer, so the peer outlives every call.
    XpcSocketPeer* connection = peer.get();
    peer->setEventHandler([this, connection](const XpcEvent& event) {
        Log::line("Received event in helper");
        switch (event.type) {
        case XpcEventType::Message:
            processor_.processMessage(event.message, *connection);
            break;
        case XpcEventType::ConnectionInvalid:
            Log::line("Invalid XPC connection");
            break;
        case XpcEventType::TerminationImminent:
            Log::line("XPC connection terminated");
            break;
        case XpcEventType::ConnectionInterrupted:
            break;
        }
    });
    peer->resume();
}
