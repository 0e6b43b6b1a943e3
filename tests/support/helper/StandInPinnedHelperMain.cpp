// A test build of KavrinHelper that takes the stand-ins of pppd and openvpn,
// where the tests place them (StandInPppdPin.h, StandInOpenVPNPin.h), as the
// packaged programs. Otherwise the real helper.
#include "ChannelSettings.h"
#include "Helper/HelperService.h"
#include "Helper/MessageProcessor/MessageProcessor.h"
#include "Helper/VPNConnectionManager/HelperSharedObjects.h"
#include "Platform/Log/Log.h"
#include "Shared/Channel/ProductEnvironment.h"

int main() {
    Log::setMirrorToStderr(logMirrorRequested());
    Log::open("KavrinHelper", true);
    const ProgramPins pins{KAVRIN_STANDIN_OPENVPN_PIN, KAVRIN_STANDIN_PPPD_PIN};
    HelperSharedObjects sharedObjects(pins);
    MessageProcessor processor(sharedObjects.manager(), kHelperVersionMajor, kHelperVersionMinor,
                               pins);
    return HelperService(processor).run();
}
