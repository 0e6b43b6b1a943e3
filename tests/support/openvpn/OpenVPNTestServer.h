#pragma once

#include "Shared/Protocol/Xpc.pb.h"

#include <string>
#include <vector>

// The test OpenVPN server (openvpn-test-server beside this file) for one test
// run: its own server and client network namespaces, named after this process
// so parallel runs stay apart, removed again by the destructor.
class OpenVPNTestServer {
public:
    static constexpr char kAddress[] = "10.77.0.1";
    static constexpr int kPort = 1194;
    static constexpr char kLogin[] = "kavrin-test";
    static constexpr char kPassword[] = "kavrin-test-password";

    // Throws std::runtime_error when the server does not come up.
    OpenVPNTestServer();
    ~OpenVPNTestServer();
    OpenVPNTestServer(const OpenVPNTestServer&) = delete;
    OpenVPNTestServer& operator=(const OpenVPNTestServer&) = delete;

    // Where the helper (and so the client openvpn) must run.
    const std::string& clientNamespace() const { return clientNamespace_; }
    // The command words that run a program inside the client namespace.
    std::vector<std::string> clientNamespaceCommand() const;

    // The server's address inside the tunnel of `protocol` (TCP or UDP).
    static std::string tunnelAddress(kavrin::Protocol protocol);
    // A Connect request for this server with the test account.
    static kavrin::Server server(kavrin::Protocol protocol);

    // Whether `address` answers one ping from the client namespace.
    bool clientPings(const std::string& address) const;
    // Whether the client namespace has `device` up with an IPv4 address.
    bool clientHasTunnel(const std::string& device) const;
    // Pids of the processes in the client namespace.
    std::vector<int> clientNamespacePids() const;

private:
    std::string tag_;
    std::string stateDir_;
    std::string clientNamespace_;
};
