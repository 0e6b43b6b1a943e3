#pragma once

#include "Helper/VPNConnectionManager/VPNRoad.h"

#include <string>

// A road for test builds of the helper whose Connect blocks, in its worker's
// before-start step as a real road brings its tunnel up, until the test opens
// the FIFO "<gate directory>/gate" and writes one byte: 's' brings a pretend
// tunnel up (its worker waits for Disconnect), 'f' brings one up whose
// teardown fails (Disconnect is answered Fail), 'a' fails with AuthFailed,
// anything else with OtherFailed. Logs "Gate road waiting" when it starts to
// wait and "Gate road torn down" when the tunnel is torn down.
class GateRoad : public VPNRoad {
public:
    explicit GateRoad(std::string gateDirectory);
    bool connect(const kavrin::Server& server, VPNConnectionManager& manager) override;

private:
    char waitForOutcome() const;

    const std::string gatePath_;
};
