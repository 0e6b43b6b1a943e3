#include "HelperService.h"
#include "Log.h"
#include "MessageProcessor.h"
#include "VPNConnectionManager.h"

#include <csignal>

int main() {
    Log::open("KavrinHelper", true);
    MessageProcessor processor(VPNConnectionManager::sharedManager());
    HelperService service(processor);
    const int status = service.run();
    if (status == 0) {
        // Termination was announced to the peers; now end as SIGTERM ends a process.
        std::signal(SIGTERM, SIG_DFL);
        std::raise(SIGTERM);
    }
    return status;
}
