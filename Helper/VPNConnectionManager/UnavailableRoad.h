#pragma once

#include "VPNRoad.h"

#include <string>

// Stands for a road that this build does not have: its Connect fails with
// OtherFailed and logs why.
class UnavailableRoad : public VPNRoad {
public:
    explicit UnavailableRoad(std::string reason);
    bool connect(const kavrin::Server& server, VPNConnectionManager& manager) override;

private:
    const std::string reason_;
};
