#pragma once

#include "tests/support/webservice/FixtureData.h"
#include "tests/support/webservice/FlagImages.h"
#include "tests/support/webservice/ReplyGate.h"
#include "tests/support/webservice/RequestLog.h"
#include "tests/support/webservice/Scenario.h"

#include <httplib.h>

#include <atomic>

// The service's API: per-protocol lists and flags under /openvpnall/, the form
// requests at the root (with the doubled or trailing slashes clients send),
// web pages, and the test controls: POST /__scenario (a scenario name), POST
// /__servers (a count of made-up servers for every protocol list, 0 for the
// fixture's), GET /__last_request and GET /__requests (the paths since the
// scenario was last set); POST /__hold (the next server list waits), POST
// /__release (held lists go out) and GET /__held (how many wait); GET
// /__dropped (how many slow replies the client went away from).
class ApiRoutes {
public:
    ApiRoutes(const FixtureData& fixture, const FlagImages& flags);
    void install(httplib::Server& server);

private:
    void send(httplib::Response& response, RouteKind kind, Reply normal) const;

    const FixtureData& fixture_;
    const FlagImages& flags_;
    std::atomic<int> generatedServers_ = 0;
    Scenario scenario_;
    mutable ReplyGate listGate_;
    mutable std::atomic<int> droppedReplies_ = 0;
    RequestLog requests_;
};
