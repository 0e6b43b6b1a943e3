#pragma once

#include "tests/App/Window/DefaultPortWebService.h"
#include "tests/support/helper/HelperProcess.h"
#include "tests/support/openvpn/OpenVPNTestServer.h"
#include "tests/support/openvpn/TrustedOvpnResources.h"

#include <memory>

// What the connect window talks to in these tests, made once per test process:
// the development web service on its default port, the test OpenVPN server
// and the real helper in that server's client namespace (so no tunnel traffic
// ever leaves the test's own namespaces), reached by the shared XPC client.
class ConnectWindowWorld {
public:
    static ConnectWindowWorld& shared();
    static void tearDown();

    DefaultPortWebService& webService() { return webService_; }
    HelperProcess& helper() { return helper_; }
    const OpenVPNTestServer& vpnServer() const { return *vpnServer_; }

    // Starts the helper again if it is gone, connects the shared XPC client
    // and tells the helper where openvpn lies; true once the helper answered.
    bool prepareHelper();

private:
    ConnectWindowWorld();

    DefaultPortWebService webService_;
    std::unique_ptr<OpenVPNTestServer> vpnServer_;
    HelperProcess helper_;
    // The helper runs only root-owned programs: the build tree may lie anywhere.
    TrustedOvpnResources ovpnResources_;
};
