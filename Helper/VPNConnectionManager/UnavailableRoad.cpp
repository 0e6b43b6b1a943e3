/*
 * Fails each Connect without touching the manager's worker or connected server: it only logs the
 * reason and sets the status.
 */
#include "UnavailableRoad.h"

#include "Log.h"
#include "VPNConnectionManager.h"

UnavailableRoad::UnavailableRoad(std::string reason) : reason_(std::move(reason)) {}

bool UnavailableRoad::connect(const kavrin::Server&, VPNConnectionManager& manager) {
    Log::line(reason_);
    manager.setExtStatus(kavrin::OtherFailed);
    return false;
}
