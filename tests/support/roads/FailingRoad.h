#pragma once

#include "Helper/VPNConnectionManager/VPNConnectionManager.h"

// A road that never comes up, for the roads a test does not exercise: Connect
// answers false with OtherFailed and starts nothing.
class FailingRoad : public VPNRoad {
public:
    bool connect(const kavrin::Server&, VPNConnectionManager& manager) override {
        manager.setExtStatus(kavrin::OtherFailed);
        return false;
    }
};
