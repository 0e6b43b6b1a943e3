// KavrinHelper: the process-wide objects are made here in the order they
// depend on each other and torn down in reverse.
#include "Helper/HelperService.h"
#include "Helper/MessageProcessor/MessageProcessor.h"
#include "Helper/Utils/HelperPaths.h"
#include "Helper/VPNConnectionManager/Config/OpenVPNConfigUtils.h"
#include "Helper/VPNConnectionManager/Config/PPPDConfigUtils.h"
#include "Helper/VPNConnectionManager/ProductionRoads.h"
#include "Helper/VPNConnectionManager/VPNConnectionManager.h"
#include "Platform/Lifetime/SharedInstance.h"
#include "Platform/Log/Log.h"
#include "Platform/SystemConfiguration/NetworkManager/QtEventThread.h"

int main() {
    Log::open("KavrinHelper", true);
    SharedInstance<QtEventThread> qtEvents;
    SharedInstance<OpenVPNConfigUtils> openVPNConfigs(helperWorkingDirectory());
    SharedInstance<PPPDConfigUtils> pppdConfigs(helperWorkingDirectory());
    SharedInstance<VPNConnectionManager> manager(makeProductionRoads());
    MessageProcessor processor(manager.get());
    return HelperService(processor).run();
}
