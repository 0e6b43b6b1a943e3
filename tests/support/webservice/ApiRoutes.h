#pragma once

#include "tests/support/webservice/FixtureData.h"
#include "tests/support/webservice/RequestLog.h"
#include "tests/support/webservice/Scenario.h"

#include <httplib.h>

// The service's API: per-protocol lists and flags under /openvpnall/, the form
// requests at the root (with the doubled or trailing slashes clients send),
// web pages, and the test controls POST /__scenario and GET /__last_request.
class ApiRoutes {
public:
    explicit ApiRoutes(const FixtureData& fixture);
    void install(httplib::Server& server);

private:
    void send(httplib::Response& response, RouteKind kind, Reply normal) const;

    const FixtureData& fixture_;
    Scenario scenario_;
    RequestLog requests_;
};
