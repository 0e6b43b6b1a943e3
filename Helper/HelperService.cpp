#include "Helper/HelperService.h"

#include "ChannelSettings.h"
#include "Helper/EmbeddedPlists.h"
#include "Platform/Log/Log.h"
#include "Platform/Security/CodeSigning/AuthorizedClients.h"
#include "Platform/Security/CodeSigning/PeerCodeCheck.h"
#include "Platform/Security/PeerProcess/PeerNamespaces.h"
#include "Platform/Security/PeerProcess/PeerProcess.h"
#include "Platform/ServiceManagement/HelperJobPaths.h"
#include "Platform/Xpc/XpcListener.h"
#include "Shared/Channel/HelperSocket.h"
#include "Shared/Channel/ProductEnvironment.h"
#include "SigningTrustAnchor.h"

#include <csignal>
#include <malloc.h>

namespace {

// The polkit action that lets a process drive the helper.
constexpr char kControlVpnAction[] = "org.kavrin.Kavrin.control-vpn";

// Where the installer recorded who installed the helper; below
// $KAVRIN_INSTALL_ROOT when the helper's own environment sets it (tests).
std::filesystem::path installingUserFile() {
    const HelperJobPaths paths(installRoot(), kHelperJobFolders);
    return paths.installingUserFile(kXPCServiceIdentifier);
}

// The checked process, watched for the life of its connection.
class AdmittedPeerProcess : public XpcAdmittedProcess {
public:
    explicit AdmittedPeerProcess(std::unique_ptr<PeerProcess> process)
        : process_(std::move(process)) {}
    int endedDescriptor() const override { return process_->endedDescriptor(); }
    bool unchanged() const override { return process_->unchanged(); }

private:
    const std::unique_ptr<PeerProcess> process_;
};

} // namespace

HelperService::HelperService(MessageProcessor& processor)
    : processor_(processor), authorization_(kControlVpnAction, installingUserFile()) {
    // Frame buffers of up to a MiB come and go with peers: a fixed threshold
    // keeps them mapped apart, so their memory goes back when they do.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

int HelperService::run() {
    std::string error;
    const auto requirement = authorizedClientRequirement(embeddedInfoPlist(), error);
    std::unique_ptr<XpcListener> listener;
    if (requirement) {
        listener = XpcListener::create(helperSocketDirectory(), kXPCServiceIdentifier, error);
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
    // A Connect under way would hold the end for as long as its tunnel takes.
    listener->setTerminationHandler([this] { processor_.manager().cancellation().cancel(); });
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
    // One pidfd pins the process for both checks and the whole connection.
    auto process = std::make_unique<PeerProcess>();
    if (!PeerProcess::open(peer->socketDescriptor(), *process, reason) ||
        !sharesOurNamespaces(*process, reason) || !authorization_.authorize(*process, reason)) {
        Log::notice("Refused a client that is not authorized: %s", reason.c_str());
        peer->cancel();
        return;
    }
    if (!peerSatisfiesRequirement(*process, requirement, kSigningTrustAnchor, reason)) {
        Log::notice("Refused a client that fails the code-signing requirement: %s", reason.c_str());
        peer->cancel();
        return;
    }
    if (!process->unchanged()) {
        Log::notice("Refused a client whose process ran another program during the check");
        peer->cancel();
        return;
    }
    peer->bindTo(std::make_unique<AdmittedPeerProcess>(std::move(process)));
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
