/*
 * Drives the server script and the ip tool through shell commands. The constructor derives a tag
 * that names the state folder and the client namespace, and the same tag lets the destructor stop
 * what was started. The client checks run commands inside that namespace or against it and judge
 * them by exit status or printed text.
 */
#include "tests/support/openvpn/OpenVPNTestServer.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

// Single quotes keep the shell from reading anything inside them; a quote in the word closes,
// escapes and reopens them, so it's becomes 'it'\''s'.
std::string quoted(const std::string& word) {
    std::string result = "'";
    for (const char c : word) {
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

std::string commandLine(const std::vector<std::string>& words) {
    std::string line;
    for (const auto& word : words) {
        line += (line.empty() ? "" : " ") + quoted(word);
    }
    return line;
}

bool run(const std::vector<std::string>& words) {
    return std::system(commandLine(words).c_str()) == 0;
}

// Errors are dropped and the exit status is ignored, so a failed command looks the same as one
// that printed nothing.
std::string outputOf(const std::vector<std::string>& words) {
    std::string output;
    FILE* pipe = popen((commandLine(words) + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    std::array<char, 4096> buffer{};
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
        output.append(buffer.data(), n);
    }
    pclose(pipe);
    return output;
}

} // namespace

OpenVPNTestServer::OpenVPNTestServer() {
    static std::atomic<int> counter{0};
    // The counter keeps several servers in one process apart: pid 4711 gives 4711-0, then 4711-1.
    tag_ = std::to_string(getpid()) + "-" + std::to_string(counter++);
    stateDir_ = (std::filesystem::temp_directory_path() / ("kavrin-ovpn-server-" + tag_)).string();
    clientNamespace_ = "kavrin-ovc-" + tag_;
    if (!run({KAVRIN_OPENVPN_TEST_SERVER, "start", tag_, KAVRIN_DEV_PKI_DIR, stateDir_})) {
        // The destructor does not run for an object whose constructor throws, so a half-finished
        // start is stopped here.
        run({KAVRIN_OPENVPN_TEST_SERVER, "stop", tag_, stateDir_});
        throw std::runtime_error("the test OpenVPN server did not start");
    }
}

OpenVPNTestServer::~OpenVPNTestServer() {
    run({KAVRIN_OPENVPN_TEST_SERVER, "stop", tag_, stateDir_});
    std::filesystem::remove_all(stateDir_);
}

std::vector<std::string> OpenVPNTestServer::clientNamespaceCommand() const {
    return {"/usr/sbin/ip", "netns", "exec", clientNamespace_};
}

std::string OpenVPNTestServer::tunnelAddress(kavrin::Protocol protocol) {
    return protocol == kavrin::TCP ? "10.8.1.1" : "10.8.0.1";
}

kavrin::Server OpenVPNTestServer::server(kavrin::Protocol protocol) {
    kavrin::Server server;
    server.set_id(protocol == kavrin::TCP ? 11 : 12);
    server.set_country("de");
    server.set_name(protocol == kavrin::TCP ? "Test server TCP" : "Test server UDP");
    server.set_dns(kAddress);
    server.set_port(kPort);
    server.set_protocol(protocol);
    server.set_login(kLogin);
    server.set_password(kPassword);
    return server;
}

bool OpenVPNTestServer::clientPings(const std::string& address) const {
    auto words = clientNamespaceCommand();
    words.insert(words.end(), {"ping", "-c", "1", "-W", "2", "-q", address});
    // The redirection has to reach a shell unquoted, so the quoted words and the redirection
    // together form one script for sh.
    return run({"sh", "-c", commandLine(words) + " >/dev/null 2>&1"});
}

bool OpenVPNTestServer::clientHasTunnel(const std::string& device) const {
    const std::string output = outputOf(
        {"/usr/sbin/ip", "-n", clientNamespace_, "-o", "-4", "addr", "show", "dev", device, "up"});
    // A missing device leaves the output empty and so counts as no tunnel.
    return output.find(" inet ") != std::string::npos;
}

std::vector<int> OpenVPNTestServer::clientNamespacePids() const {
    std::istringstream in(outputOf({"/usr/sbin/ip", "netns", "pids", clientNamespace_}));
    std::vector<int> pids;
    // Reading stops at the end or at the first text that is no number; no processes give an empty
    // list.
    for (int pid; in >> pid;) {
        pids.push_back(pid);
    }
    return pids;
}
