// A test build of KavrinHelper that takes the stand-ins of pppd and openvpn,
// where the tests place them (StandInPppd.h, StandInOpenVPNPin.h), as the
// packaged programs. Otherwise the real helper.
#include "ChannelSettings.h"
#include "Helper/HelperService.h"
#include "Helper/MessageProcessor/MessageProcessor.h"
#include "Helper/VPNConnectionManager/HelperSharedObjects.h"
#include "Platform/Log/Log.h"

int main() {
    Log::open("KavrinHelper", true);
    const ProgramPins pins{KAVRIN_STANDIN_OPENVPN_PIN, KAVRIN_STANDIN_PPPD_PIN};
    HelperSharedObjects sharedObjects(pins);
    MessageProcessor processor(sharedObjects.manager(), kHelperVersionMajor, kHelperVersionMinor,
                               pins);
    return HelperService(processor).run();
}
