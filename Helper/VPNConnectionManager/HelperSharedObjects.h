#pragma once

#include "Helper/Utils/PinnedProgram.h"
#include "Helper/VPNConnectionManager/Config/OpenVPNConfigUtils.h"
#include "Helper/VPNConnectionManager/Config/PPPDConfigUtils.h"
#include "Helper/VPNConnectionManager/VPNConnectionManager.h"
#include "Platform/Lifetime/SharedInstance.h"
#include "Platform/Security/CodeSigning/VerifiedCodeCache.h"
#include "Platform/SystemConfiguration/NetworkManager/QtEventThread.h"

// The helper's process-wide objects behind the shared accessors, with the
// production roads running the programs of `pins`. Made by main() (the
// helper's and its test builds') and destroyed in the reverse of the order
// below (each one may use those above it).
class HelperSharedObjects {
public:
    explicit HelperSharedObjects(const ProgramPins& pins = packagedProgramPins());

    VPNConnectionManager& manager() { return manager_.get(); }

private:
    SharedInstance<VerifiedCodeCache> verifiedCode_;
    SharedInstance<QtEventThread> qtEvents_;
    SharedInstance<OpenVPNConfigUtils> openVPNConfigs_;
    SharedInstance<PPPDConfigUtils> pppdConfigs_;
    SharedInstance<VPNConnectionManager> manager_;
};
