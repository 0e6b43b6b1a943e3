#pragma once

#include "App/Source/XPCConnection/XPCConnection.h"
#include "Shared/Protocol/Xpc.pb.h"

#include <optional>
#include <string>

// A synchronous client of a test's helper over the real XPCConnection: each
// request waits, running the Qt event loop, for its completion or failure.
// Needs a QCoreApplication, and a test executable signed with
// kavrin_sign_executable() for the helper to serve it.
class HelperClient {
public:
    explicit HelperClient(const std::string& socketPath);

    // The decoded reply; nothing when the failure callback ran instead.
    std::optional<kavrin::XPCResponse> send(const kavrin::XPCRequest& request);
    XPCConnection& connection() { return connection_; }

private:
    XPCConnection connection_;
};
