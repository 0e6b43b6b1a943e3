#pragma once

#include "tests/support/helper/ProbeReplies.h"
#include "tests/support/openvpn/OpenVPNTestServer.h"

#include <functional>
#include <gtest/gtest.h>

// Sends requests through a probe client (however the test runs it) and
// answers its replies.
using ProbeAsk = std::function<ProbeReplies(const std::vector<kavrin::XPCRequest>&)>;

inline kavrin::XPCRequest probeRequest(kavrin::Type type) {
    kavrin::XPCRequest request;
    request.set_type(type);
    return request;
}

// Through the helper that `ask` reaches: Pathes and a UDP Connect to the test
// server bring up a tunnel that carries pings, and Disconnect takes it down.
inline void expectTunnelUpAndDown(const ProbeAsk& ask, const OpenVPNTestServer& server,
                                  const std::string& ovpnPath, const std::string& pppdPath) {
    kavrin::XPCRequest pathes = probeRequest(kavrin::PATHES);
    pathes.mutable_pathes()->set_ovpnpath(ovpnPath);
    pathes.mutable_pathes()->set_pppdpath(pppdPath);
    kavrin::XPCRequest connect = probeRequest(kavrin::CONNECT);
    *connect.mutable_connect() = OpenVPNTestServer::server(kavrin::UDP);
    const ProbeReplies up = ask({pathes, connect});
    ASSERT_EQ(up.size(), 2u);
    ASSERT_TRUE(up[0] && up[1]);
    EXPECT_EQ(up[0]->pathes().status(), kavrin::OK);
    EXPECT_EQ(up[1]->connect().status(), kavrin::OK);
    EXPECT_EQ(up[1]->connect().extstatus(), kavrin::Success);
    EXPECT_TRUE(server.clientHasTunnel("tun0"));
    EXPECT_TRUE(server.clientPings(OpenVPNTestServer::tunnelAddress(kavrin::UDP)));

    const ProbeReplies down = ask({probeRequest(kavrin::DISCONNECT)});
    ASSERT_EQ(down.size(), 1u);
    ASSERT_TRUE(down[0]);
    EXPECT_EQ(down[0]->disconnect().status(), kavrin::OK);
    EXPECT_FALSE(server.clientHasTunnel("tun0"));
}
