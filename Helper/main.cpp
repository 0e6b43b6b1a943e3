#include "HelperService.h"
#include "Log.h"
#include "MessageProcessor.h"
#include "VPNConnectionManager.h"

int main() {
    Log::open("KavrinHelper", true);
    MessageProcessor processor(VPNConnectionManager::sharedManager());
    return HelperService(processor).run();
}
