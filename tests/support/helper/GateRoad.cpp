/*
 * Holds a Connect on a FIFO and turns the byte read from it into the outcome of a pretend tunnel.
 * connect() gives a worker two closures, one that waits for the byte and one that waits for
 * cancellation, and they share a heap-held flag, so the byte read at the start also decides how
 * the later teardown ends.
 */
#include "tests/support/helper/GateRoad.h"

#include "Helper/Utils/ClientThread.h"
#include "Helper/VPNConnectionManager/VPNConnectionManager.h"
#include "Platform/Log/Log.h"

#include <fcntl.h>
#include <unistd.h>

GateRoad::GateRoad(std::string gateDirectory) : gatePath_(std::move(gateDirectory) + "/gate") {}

char GateRoad::waitForOutcome() const {
    Log::line("Gate road waiting");
    // Opening a FIFO for reading blocks until a writer opens it, so the wait happens in this call.
    const int gate = open(gatePath_.c_str(), O_RDONLY | O_CLOEXEC);
    char outcome = 0;
    if (gate >= 0) {
        // A writer that closes without sending a byte leaves 0, which connect() reports as
        // OtherFailed.
        if (read(gate, &outcome, 1) != 1) {
            outcome = 0;
        }
        close(gate);
    }
    return outcome;
}

bool GateRoad::connect(const kavrin::Server& server, VPNConnectionManager& manager) {
    // Whether the pretend tunnel's teardown succeeds, once the gate has said.
    auto teardownSucceeds = std::make_shared<bool>(false);
    auto worker = std::make_shared<ClientThread>(
        [teardownSucceeds, &manager](ClientThread& thread) {
            thread.waitUntilCancelled();
            if (*teardownSucceeds) {
                manager.clearConnectedServer();
            }
            Log::line("Gate road torn down");
            return *teardownSucceeds;
        },
        [this, teardownSucceeds, server, &manager] {
            const char outcome = waitForOutcome();
            if (outcome != 's' && outcome != 'f') {
                manager.setExtStatus(outcome == 'a' ? kavrin::AuthFailed : kavrin::OtherFailed);
                return false;
            }
            *teardownSucceeds = outcome == 's';
            manager.setConnectedServer(server);
            manager.setExtStatus(kavrin::Success);
            return true;
        });
    manager.setClientThread(worker);
    worker->start();
    return worker->isStarted();
}
