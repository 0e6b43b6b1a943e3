#include "Helper/VPNConnectionManager/ProductionRoads.h"

#include "Helper/VPNConnectionManager/Config/OpenVPNConfigUtils.h"
#include "Helper/VPNConnectionManager/Config/PPPDConfigUtils.h"
#include "Helper/VPNConnectionManager/L2TPConnection.h"
#include "Helper/VPNConnectionManager/OpenVPNConnection.h"
#include "Helper/VPNConnectionManager/OpenVPNScriptFolder.h"
#include "Helper/VPNConnectionManager/PPTPConnection.h"
#include "Platform/Log/Log.h"
#include "Platform/SystemConfiguration/NetworkManager/NetworkManagerBackend.h"

#include <unistd.h>

namespace {

// A helper that was killed or crashed left its connection's files behind, the
// password among them; a new helper starts idle, so none of them is in use.
void removeFilesOfEarlierRun() {
    const auto& folder = OpenVPNConfigUtils::sharedUtils().appSupportDir();
    if (!folder) {
        return;
    }
    for (const char* name : {OpenVPNConfigUtils::kConfigFilename, OpenVPNConfigUtils::kUPFilename,
                             PPPDConfigUtils::kConfigFilename}) {
        const std::string path = *folder + "/" + name;
        if (unlink(path.c_str()) == 0) {
            Log::notice("Removed '%s' left by an earlier run", path.c_str());
        }
    }
}

// The helper's own copies of the scripts openvpn runs; a folder that could
// not be filled fails the OpenVPN Connects, by the scripts' check.
std::string installedScriptFolder() {
    const auto& folder = OpenVPNConfigUtils::sharedUtils().appSupportDir();
    if (!folder) {
        return {};
    }
    const std::string scripts = *folder + "/ovpn";
    installOpenVPNScripts(scripts);
    return scripts;
}

} // namespace

VPNRoads makeProductionRoads(const ProgramPins& pins) {
    removeFilesOfEarlierRun();
    VPNRoads roads;
    roads.pptp = std::make_unique<PPTPConnection>(PPPDConfigUtils::sharedUtils(), pins.pppd);
    roads.l2tp = std::make_unique<L2TPConnection>(L2TPConnection::Environment{
        {NetworkSystem::defaultPreferencesPath(),
         std::make_shared<NetworkManagerBackend>(Keychain::copyDomainDefault(),
                                                 NetworkManagerBackend::Options{})},
        Keychain::defaultPath()});
    roads.openvpn = std::make_unique<OpenVPNConnection>(
        OpenVPNConfigUtils::sharedUtils(),
        OpenVPNConnection::Programs{pins.openvpn, installedScriptFolder()});
    return roads;
}
