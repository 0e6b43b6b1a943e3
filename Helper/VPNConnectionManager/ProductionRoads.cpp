#include "Helper/VPNConnectionManager/ProductionRoads.h"

#include "Helper/VPNConnectionManager/Config/OpenVPNConfigUtils.h"
#include "Helper/VPNConnectionManager/Config/PPPDConfigUtils.h"
#include "Helper/VPNConnectionManager/L2TPConnection.h"
#include "Helper/VPNConnectionManager/OpenVPNConnection.h"
#include "Helper/VPNConnectionManager/PPTPConnection.h"
#include "Platform/Lifetime/SharedInstance.h"
#include "Platform/SystemConfiguration/NetworkManager/NetworkManagerBackend.h"

VPNRoads makeProductionRoads() {
    VPNRoads roads;
    roads.pptp = std::make_unique<PPTPConnection>(PPPDConfigUtils::sharedUtils());
    roads.l2tp = std::make_unique<L2TPConnection>(L2TPConnection::Environment{
        {NetworkSystem::defaultPreferencesPath(),
         std::make_shared<NetworkManagerBackend>(Keychain::copyDomainDefault(),
                                                 NetworkManagerBackend::Options{})},
        Keychain::defaultPath()});
    roads.openvpn = std::make_unique<OpenVPNConnection>(OpenVPNConfigUtils::sharedUtils());
    return roads;
}

// Lives here rather than beside the manager so that the core library does not
// depend on the road libraries, which depend on it. Never released: workers may
// still run when the process ends.
VPNConnectionManager& VPNConnectionManager::sharedManager() {
    return SharedInstance<VPNConnectionManager>::current(
        [] { return new VPNConnectionManager(makeProductionRoads()); });
}
