// KavrinHelper: the process-wide objects are made here in the order they
// depend on each other and torn down in reverse.
#include "Helper/HelperService.h"
#include "Helper/MessageProcessor/MessageProcessor.h"
#include "Helper/VPNConnectionManager/HelperSharedObjects.h"
#include "Platform/Log/Log.h"
#include "Shared/Channel/ProductEnvironment.h"

int main() {
    Log::setMirrorToStderr(logMirrorRequested());
    Log::open("KavrinHelper", true);
    HelperSharedObjects sharedObjects;
    MessageProcessor processor(sharedObjects.manager());
    return HelperService(processor).run();
}
