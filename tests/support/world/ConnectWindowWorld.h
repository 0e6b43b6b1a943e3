#pragma once

#include "App/Source/XPCConnection/XPCConnection.h"
#include "Platform/Lifetime/SharedInstance.h"
#include "tests/support/helper/HelperProcess.h"
#include "tests/support/openvpn/OpenVPNTestServer.h"
#include "tests/support/openvpn/TrustedOvpnResources.h"
#include "tests/support/webservice/DefaultPortWebService.h"

#include "Shared/Protocol/Xpc.pb.h"

#include <memory>
#include <optional>

// What the connect window talks to in these tests, made once per test process:
// the development web service on its default port, the test OpenVPN server
// and the real helper in that server's client namespace (so no tunnel traffic
// ever leaves the test's own namespaces), reached by the shared XPC client,
// which the world installs over the test program's while it lives.
class ConnectWindowWorld {
public:
    static ConnectWindowWorld& shared();
    static void tearDown();
    // Lets go of the world without taking it down: a forked child's exit must
    // not stop the helper and namespaces its parent still uses.
    static void abandon();

    DefaultPortWebService& webService() { return webService_; }
    HelperProcess& helper() { return helper_; }
    const OpenVPNTestServer& vpnServer() const { return *vpnServer_; }

    // Starts the helper again if it is gone, connects the shared XPC client
    // and tells the helper where openvpn lies; true once the helper answered.
    bool prepareHelper();
    // A Status round trip over the shared XPC client: the helper answers a
    // client's requests in order, so any request sent before has been answered.
    // The reply, or none when the helper did not answer.
    std::optional<kavrin::XPCResponse> askStatus();

private:
    ConnectWindowWorld();
    static std::optional<kavrin::XPCResponse> exchange(const kavrin::XPCRequest& request);

    DefaultPortWebService webService_;
    std::unique_ptr<OpenVPNTestServer> vpnServer_;
    HelperProcess helper_;
    // The application's shared XPC client, to this world's helper.
    SharedInstance<XPCConnection> connection_;
    // The helper runs only root-owned programs: the build tree may lie anywhere.
    TrustedOvpnResources ovpnResources_;
};
