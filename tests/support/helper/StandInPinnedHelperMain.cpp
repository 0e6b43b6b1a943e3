// A test build of KavrinHelper that takes the stand-in pppd, where the tests
// place it (StandInPppd.h), as the packaged pppd. Otherwise the real helper.
#include "ChannelSettings.h"
#include "Helper/HelperService.h"
#include "Helper/MessageProcessor/MessageProcessor.h"
#include "Helper/VPNConnectionManager/HelperSharedObjects.h"
#include "HelperPrograms.h"
#include "Platform/Log/Log.h"

int main() {
    Log::open("KavrinHelper", true);
    const ProgramPins pins{kOpenVPNProgram, KAVRIN_STANDIN_PPPD_PIN};
    HelperSharedObjects sharedObjects(pins);
    MessageProcessor processor(sharedObjects.manager(), kHelperVersionMajor, kHelperVersionMinor,
                               pins);
    return HelperService(processor).run();
}
