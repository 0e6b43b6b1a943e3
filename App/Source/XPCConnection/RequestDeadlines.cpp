#include "App/Source/XPCConnection/RequestDeadlines.h"

using namespace std::chrono_literals;

RequestDeadlines RequestDeadlines::helperBounds() {
    // Connect: 30 s + 5 * (60 s + 10 s + 10 s) = 430 s, with room to spare.
    return {20s, 60s, 480s};
}

std::chrono::milliseconds RequestDeadlines::forRequest(const kavrin::XPCRequest& request) const {
    switch (request.type()) {
    case kavrin::CONNECT:
        return connect;
    case kavrin::DISCONNECT:
        return disconnect;
    default:
        return quick;
    }
}
