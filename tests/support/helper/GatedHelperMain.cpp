// A test build of KavrinHelper whose three roads are gate roads on the
// directory named by $KAVRIN_TEST_GATE_DIR.
#include "Helper/HelperService.h"
#include "Helper/MessageProcessor/MessageProcessor.h"
#include "Helper/VPNConnectionManager/VPNConnectionManager.h"
#include "Platform/Lifetime/SharedInstance.h"
#include "Platform/Log/Log.h"
#include "Platform/Security/CodeSigning/VerifiedCodeCache.h"
#include "Shared/Channel/ProductEnvironment.h"
#include "tests/support/helper/GateRoad.h"

#include <cstdlib>

int main() {
    Log::setMirrorToStderr(logMirrorRequested());
    Log::open("KavrinHelper", true);
    // Declared before the roads, the manager and the processor, so it is destroyed after them.
    SharedInstance<VerifiedCodeCache> verifiedCode;
    const char* gate = std::getenv("KAVRIN_TEST_GATE_DIR");
    // Without the variable the roads look for /nonexistent/gate; where that path is missing the
    // open fails at once and a Connect ends with OtherFailed instead of waiting.
    const std::string directory = gate != nullptr ? gate : "/nonexistent";
    VPNRoads roads;
    roads.pptp = std::make_unique<GateRoad>(directory);
    roads.l2tp = std::make_unique<GateRoad>(directory);
    roads.openvpn = std::make_unique<GateRoad>(directory);
    VPNConnectionManager manager(std::move(roads));
    MessageProcessor processor(manager);
    return HelperService(processor).run();
}
