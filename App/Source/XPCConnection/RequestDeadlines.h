#pragma once

#include "Shared/Protocol/Xpc.pb.h"

#include <chrono>

// How long the helper may take to answer each kind of request before the
// request counts as lost. Each bound lies above what the helper itself allows
// that request, so only a hung or misbehaving helper ever reaches it.
struct RequestDeadlines {
    // Version, Pathes and Status: the helper answers from memory.
    std::chrono::milliseconds quick;
    // Ending the live tunnel (an L2TP stop may take 30 s).
    std::chrono::milliseconds disconnect;
    // Ending a live tunnel first, then PPTP's five attempts of up to 60 s,
    // each followed by a stop of up to 10 s and a pause of 10 s.
    std::chrono::milliseconds connect;

    static RequestDeadlines helperBounds();
    std::chrono::milliseconds forRequest(const kavrin::XPCRequest& request) const;
};
