/*
 * Builds the tests' one ConnectWindowWorld on first use and drops it on request. shared() and
 * tearDown() work on the same static pointer, so a shared() after tearDown() builds a new world,
 * and references taken before are dead. The constructor gives the helper the server's command
 * prefix and publishes its socket directory in the environment, both before prepareHelper() can
 * start it.
 */
#include "tests/App/Window/ConnectWindowWorld.h"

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

// vpnServer_ is declared before helper_, so on destruction the helper goes before the server whose
// namespace it runs in.
ConnectWindowWorld::ConnectWindowWorld() : vpnServer_(std::make_unique<OpenVPNTestServer>()) {
    helper_.setCommandPrefix(vpnServer_->clientNamespaceCommand());
    qputenv("KAVRIN_SOCKET_DIR", QByteArray::fromStdString(helper_.socketDirectory()));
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
    std::optional<bool> answered;
    connection.sendRequest(
        request,
        [&answered](const kavrin::XPCResponse& response) {
            answered =
                response.type() == kavrin::PATHES && response.pathes().status() == kavrin::OK;
        },
        [&answered] { answered = false; });
    // No answer within 10 seconds gives false, as a refusal does.
    return QTest::qWaitFor([&answered] { return answered.has_value(); }, 10000) && *answered;
}
