// A test build of KavrinHelper that takes the stand-in pppd, at the path the
// test gives in KAVRIN_STANDIN_PPPD_PIN (StandInPppd.h), as the packaged pppd.
// Otherwise the real helper.
#include "ChannelSettings.h"
#include "Helper/HelperService.h"
#include "Helper/MessageProcessor/MessageProcessor.h"
#include "Helper/VPNConnectionManager/HelperSharedObjects.h"
#include "HelperPrograms.h"
#include "Platform/Log/Log.h"

#include <cstdio>
#include <cstdlib>

int main() {
    const char* standInPppd = std::getenv("KAVRIN_STANDIN_PPPD_PIN");
    if (standInPppd == nullptr || *standInPppd == '\0') {
        std::fprintf(stderr, "KAVRIN_STANDIN_PPPD_PIN names no stand-in pppd\n");
        return 2;
    }
    Log::open("KavrinHelper", true);
    HelperSharedObjects sharedObjects;
    MessageProcessor processor(sharedObjects.manager(), kHelperVersionMajor, kHelperVersionMinor,
                               ProgramPins{kOpenVPNProgram, standInPppd});
    return HelperService(processor).run();
}
