// A test build of KavrinHelper that answers Version with another version
// (KAVRIN_TEST_HELPER_MAJOR.KAVRIN_TEST_HELPER_MINOR): an older or a newer
// helper for the application's version check. Otherwise the real helper.
#include "Helper/HelperService.h"
#include "Helper/MessageProcessor/MessageProcessor.h"
#include "Helper/VPNConnectionManager/HelperSharedObjects.h"
#include "Platform/Log/Log.h"
#include "Shared/Channel/ProductEnvironment.h"

#include <csignal>

int main() {
    Log::setMirrorToStderr(logMirrorRequested());
    Log::open("KavrinHelper", true);
    int status = 0;
    {
        HelperSharedObjects sharedObjects;
        MessageProcessor processor(sharedObjects.manager(), KAVRIN_TEST_HELPER_MAJOR,
                                   KAVRIN_TEST_HELPER_MINOR);
        status = HelperService(processor).run();
    }
    if (status == 0) {
        std::signal(SIGTERM, SIG_DFL);
        std::raise(SIGTERM);
    }
    return status;
}
