#pragma once

#include "tests/support/helper/HelperProcess.h"

#include <string>

// The gated test build of the helper (GateRoad.h) with its gate made, not yet
// started: each Connect it serves waits until the test opens the gate.
class GatedHelperProcess : public HelperProcess {
public:
    GatedHelperProcess();

    // Whether the gate was made; false leaves the helper unusable.
    bool hasGate() const { return hasGate_; }
    // Ends the waiting Connect with `outcome` (see GateRoad.h); blocks until
    // a Connect reads it. False when the gate cannot be written.
    bool openGate(char outcome) const;

private:
    std::string gatePath() const { return homeDirectory() + "/gate"; }

    bool hasGate_ = false;
};
