#include "Helper/HelperService.h"
#include "Helper/MessageProcessor/MessageProcessor.h"
#include "Helper/VPNConnectionManager/VPNConnectionManager.h"
#include "Platform/Log/Log.h"

int main() {
    Log::open("KavrinHelper", true);
    MessageProcessor processor(VPNConnectionManager::sharedManager());
    return HelperService(processor).run();
}
