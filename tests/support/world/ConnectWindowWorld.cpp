/*
 * Keeps one lazily built world per process and turns the XPC client's callbacks into blocking
 * round trips. shared() fills a function-local pointer, which tearDown() destroys and abandon()
 * merely empties. prepareHelper() comes before askStatus(), as it starts the helper and connects
 * the client; both send through exchange().
 */
#include "tests/support/world/ConnectWindowWorld.h"

#include "App/Source/XPCConnection/XPCConnection.h"

#include <QTest>

#include <optional>

namespace {

std::unique_ptr<ConnectWindowWorld>& instance() {
    static std::unique_ptr<ConnectWindowWorld> world;
    return world;
}

} // namespace

ConnectWindowWorld& ConnectWindowWorld::shared() {
    if (!instance()) {
        instance().reset(new ConnectWindowWorld);
    }
    return *instance();
}

void ConnectWindowWorld::tearDown() {
    instance().reset();
}

void ConnectWindowWorld::abandon() {
    // release() empties the pointer without running the destructor, so a later tearDown() in this
    // process finds nothing to destroy.
    static_cast<void>(instance().release());
}

ConnectWindowWorld::ConnectWindowWorld()
    : vpnServer_(std::make_unique<OpenVPNTestServer>()), connection_(helper_.socketPath()) {
    // Set here because prepareHelper() starts the helper only after construction.
    helper_.setCommandPrefix(vpnServer_->clientNamespaceCommand());
}

bool ConnectWindowWorld::prepareHelper() {
    XPCConnection& connection = XPCConnection::sharedConnection();
    if (!helper_.isRunning()) {
        if (!helper_.start()) {
            return false;
        }
        connection.disconnect(); // a connection to a helper that is gone
    }
    if (!connection.connect()) {
        return false;
    }
    kavrin::XPCRequest request;
    request.set_type(kavrin::PATHES);
    request.mutable_pathes()->set_ovpnpath(ovpnResources_.program());
    request.mutable_pathes()->set_pppdpath("/usr/sbin/pppd");
    const std::optional<kavrin::XPCResponse> response = exchange(request);
    // The type is checked first: in a reply of another type, pathes() would hold only defaults.
    return response && response->type() == kavrin::PATHES &&
           response->pathes().status() == kavrin::OK;
}

std::optional<kavrin::XPCResponse> ConnectWindowWorld::askStatus() {
    kavrin::XPCRequest request;
    request.set_type(kavrin::STATUS);
    return exchange(request);
}

std::optional<kavrin::XPCResponse> ConnectWindowWorld::exchange(const kavrin::XPCRequest& request) {
    // Shared with the callbacks, which may still come after a timeout.
    struct Exchange {
        bool finished = false;
        std::optional<kavrin::XPCResponse> answer;
    };
    const auto state = std::make_shared<Exchange>();
    XPCConnection::sharedConnection().sendRequest(
        request,
        [state](const kavrin::XPCResponse& response) {
            state->answer = response;
            state->finished = true;
        },
        [state] { state->finished = true; });
    // qWaitFor() keeps processing events while it waits, so callbacks that depend on the event
    // loop can run.
    if (!QTest::qWaitFor([&state] { return state->finished; }, 10000)) {
        return std::nullopt;
    }
    return state->answer;
}
