/*
 * Makes the FIFO in the helper's home before any start and passes that directory on in the
 * environment, so both processes build the same gate path.
 */
#include "tests/support/helper/GatedHelperProcess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

GatedHelperProcess::GatedHelperProcess() : HelperProcess(KAVRIN_GATED_HELPER_EXECUTABLE) {
    hasGate_ = mkfifo(gatePath().c_str(), 0600) == 0;
    setEnvironment("KAVRIN_TEST_GATE_DIR", homeDirectory());
}

bool GatedHelperProcess::openGate(char outcome) const {
    const int gate = open(gatePath().c_str(), O_WRONLY | O_CLOEXEC);
    if (gate < 0) {
        return false;
    }
    const bool written = write(gate, &outcome, 1) == 1;
    close(gate);
    return written;
}
