#pragma once

#include "Helper/VPNConnectionManager/Config/OpenVPNConfigUtils.h"
#include "Helper/VPNConnectionManager/Config/PPPDConfigUtils.h"
#include "Helper/VPNConnectionManager/VPNConnectionManager.h"
#include "Platform/Lifetime/SharedInstance.h"
#include "Platform/SystemConfiguration/NetworkManager/QtEventThread.h"

// The helper's process-wide objects behind the shared accessors, with the
// production roads. Made by main() (the helper's and its test builds') and
// destroyed in the reverse of the order below (each one may use those above it).
class HelperSharedObjects {
public:
    HelperSharedObjects();

    VPNConnectionManager& manager() { return manager_.get(); }

private:
    SharedInstance<QtEventThread> qtEvents_;
    SharedInstance<OpenVPNConfigUtils> openVPNConfigs_;
    SharedInstance<PPPDConfigUtils> pppdConfigs_;
    SharedInstance<VPNConnectionManager> manager_;
};
