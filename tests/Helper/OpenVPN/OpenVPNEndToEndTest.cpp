/*
 * Drives a real helper process over its socket and checks what it leaves behind: processes,
 * working files, the tun device and log lines. The fixture brings up the test server, starts the
 * helper inside that server's client namespace, then opens a client on the helper's socket. The
 * tests send requests through that client and compare the answers with the state seen from
 * outside. Where a test loops over cases, one helper serves them all, so leftovers of one case
 * show up in the next.
 */
#include "tests/support/files/TestFiles.h"
#include "tests/support/helper/HelperProcess.h"
#include "tests/support/openvpn/OpenVPNTestServer.h"
#include "tests/support/openvpn/SignedHelperClient.h"
#include "tests/support/openvpn/TrustedOvpnResources.h"
#include "tests/support/protocol/SameMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The real helper, run in the client namespace of a real test OpenVPN server,
// spoken to over its real socket; openvpn is Debian's, through the resources.
class OpenVPNEndToEndTest : public testing::Test {
protected:
    // A skip or a fatal failure here keeps the test body from running, but TearDown still runs. It
    // may therefore use only helper, as server and client can still be null.
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "needs root: network namespaces and tun devices";
        }
        // The order matters: the helper's command prefix comes from the server and must be set
        // before start(), and the client needs the socket of a started helper.
        server = std::make_unique<OpenVPNTestServer>();
        helper.setCommandPrefix(server->clientNamespaceCommand());
        ASSERT_TRUE(helper.start());
        client = std::make_unique<SignedHelperClient>(helper.socketPath());
        workingDir = fs::path(helper.homeDirectory()) / ".local" / "share" / "Kavrin";
    }

    void TearDown() override {
        if (HasFailure()) {
            for (const auto& line : helper.lines()) {
                std::cerr << "helper: " << line << "\n";
            }
        }
    }

    // True when either file is left, so expecting false demands that both are gone.
    bool workingFilesExist() const {
        return fs::exists(workingDir / "cfg") || fs::exists(workingDir / "up");
    }

    // Only the helper itself is left in its namespace: no openvpn of it remains.
    bool onlyTheHelperRuns() const {
        return server->clientNamespacePids() == std::vector<int>{helper.pid()};
    }

    // A null connected means that the reply must carry no server at all. A failed ASSERT returns
    // only from this function; the calling test goes on.
    void expectStatus(kavrin::ServerStatus status, const kavrin::Server* connected) {
        const auto reply = client->ofType(kavrin::STATUS);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status().status(), status);
        ASSERT_EQ(reply->status().has_server(), connected != nullptr);
        if (connected != nullptr) {
            // Status answers the server without its credentials.
            kavrin::Server expected = *connected;
            expected.set_login("");
            expected.set_password("");
            EXPECT_TRUE(kavrin::testing::sameMessage(reply->status().server(), expected));
        }
    }

    void expectConnectAnswer(const kavrin::Server& request, kavrin::Status status,
                             kavrin::ExtStatus extStatus) {
        const auto reply = client->connect(request);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->connect().status(), status);
        EXPECT_EQ(reply->connect().extstatus(), extStatus);
    }

    // Members are destroyed in reverse order: the client first, then the helper, and the server
    // with its namespace after both.
    const TrustedOvpnResources resources;
    std::unique_ptr<OpenVPNTestServer> server;
    HelperProcess helper;
    std::unique_ptr<SignedHelperClient> client;
    fs::path workingDir;
};

} // namespace

TEST_F(OpenVPNEndToEndTest, ConnectsOverTcpAndUdpAndDisconnectLeavesNothing) {
    // The second folder's name needs quoting in openvpn's script commands.
    const TrustedOvpnResources withBlanks("ovpn folder's copy");
    const std::pair<kavrin::Protocol, std::string> cases[] = {
        {kavrin::TCP, resources.program()},
        {kavrin::UDP, withBlanks.program()},
    };
    for (const auto& [protocol, ovpnPath] : cases) {
        SCOPED_TRACE(ovpnPath);
        const auto pathes = client->pathes(ovpnPath);
        ASSERT_TRUE(pathes);
        EXPECT_EQ(pathes->pathes().status(), kavrin::OK);

        const kavrin::Server request = OpenVPNTestServer::server(protocol);
        expectConnectAnswer(request, kavrin::OK, kavrin::Success);
        EXPECT_TRUE(server->clientHasTunnel("tun0"));
        EXPECT_TRUE(server->clientPings(OpenVPNTestServer::tunnelAddress(protocol)));
        expectStatus(kavrin::CONNECTED, &request);

        const auto disconnect = client->ofType(kavrin::DISCONNECT);
        ASSERT_TRUE(disconnect);
        EXPECT_EQ(disconnect->disconnect().status(), kavrin::OK);
        // Checked once, without waiting: openvpn, its files and tun0 must be gone by the time
        // Disconnect is answered.
        EXPECT_TRUE(onlyTheHelperRuns());
        EXPECT_FALSE(workingFilesExist());
        EXPECT_FALSE(server->clientHasTunnel("tun0"));
        expectStatus(kavrin::DISCONNECTED, nullptr);
    }
    // Guards the two counts of zero below, which would also hold if openvpn's output never reached
    // the log.
    ASSERT_GT(helper.countLines("Output: "), 0u) << "openvpn's output is in the log";
    EXPECT_EQ(helper.countLines(OpenVPNTestServer::kPassword), 0u) << "the password was logged";
    const auto keyLines = linesOf(readFile(KAVRIN_OPENVPN_STATIC_KEY_FILE));
    // The line after the BEGIN marker serves as the sample of the key; a file that ends at the
    // marker has no such line and fails the assertion.
    const auto keyBegin =
        std::find(keyLines.begin(), keyLines.end(), "-----BEGIN OpenVPN Static key V1-----");
    ASSERT_LT(keyBegin + 1, keyLines.end());
    EXPECT_EQ(helper.countLines(*(keyBegin + 1)), 0u) << "the static key was logged";
}

TEST_F(OpenVPNEndToEndTest, FailedConnectAnswersWhyAndLeavesNothing) {
    struct Case {
        std::string what;
        bool pathesFirst;
        kavrin::Server request;
        kavrin::ExtStatus extStatus;
    };
    auto wrongPassword = OpenVPNTestServer::server(kavrin::UDP);
    wrongPassword.set_password("not-the-password");
    auto nobodyListens = OpenVPNTestServer::server(kavrin::TCP);
    nobodyListens.set_port(OpenVPNTestServer::kPort + 1);
    auto blankInDns = OpenVPNTestServer::server(kavrin::TCP);
    blankInDns.set_dns("10.77.0.1 1194");
    // In this order: the first Connect comes before any Pathes.
    const Case cases[] = {
        {"before any Pathes", false, OpenVPNTestServer::server(kavrin::TCP), kavrin::OtherFailed},
        {"wrong password", true, wrongPassword, kavrin::AuthFailed},
        {"no server listening", true, nobodyListens, kavrin::OtherFailed},
        {"blank in dns", true, blankInDns, kavrin::OtherFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.pathesFirst) {
            ASSERT_TRUE(client->pathes(resources.program()));
        }
        expectConnectAnswer(c.request, kavrin::FAIL, c.extStatus);
        EXPECT_FALSE(workingFilesExist());
        EXPECT_TRUE(onlyTheHelperRuns());
        expectStatus(kavrin::DISCONNECTED, nullptr);
    }
}

// SIGTERM ends the live tunnel as Disconnect does before the helper ends; the
// files a killed helper leaves (the password among them) are gone once a new
// helper has started.
TEST_F(OpenVPNEndToEndTest, TerminationEndsTheTunnelAndANewHelperRemovesLeftFiles) {
    const auto pathes = client->pathes(resources.program());
    ASSERT_TRUE(pathes);
    ASSERT_EQ(pathes->pathes().status(), kavrin::OK);
    expectConnectAnswer(OpenVPNTestServer::server(kavrin::UDP), kavrin::OK, kavrin::Success);
    // These two assertions show that there is something to clean up; without them the checks after
    // stop() could pass on a tunnel that never ran.
    ASSERT_TRUE(fs::exists(workingDir / "up"));
    ASSERT_EQ(server->clientNamespacePids().size(), 2u) << "the helper and its openvpn";

    client.reset();
    const int status = helper.stop();
    // The helper must die of SIGTERM itself: a plain exit, even with status 0, fails WIFSIGNALED.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(server->clientNamespacePids().empty()) << "openvpn outlived the helper";
    EXPECT_FALSE(workingFilesExist());
    EXPECT_FALSE(server->clientHasTunnel("tun0"));

    // ppp_cfg is the PPTP option file, so the start must clear leftovers of both kinds of
    // connection.
    for (const char* name : {"cfg", "up", "ppp_cfg"}) {
        writeFile(workingDir / name, "left by a killed helper");
    }
    ASSERT_TRUE(helper.start());
    // Checked right after start() returns, before a client connects, so the removal cannot depend
    // on a request.
    for (const char* name : {"cfg", "up", "ppp_cfg"}) {
        EXPECT_FALSE(fs::exists(workingDir / name)) << name;
    }
    client = std::make_unique<SignedHelperClient>(helper.socketPath());
    expectStatus(kavrin::DISCONNECTED, nullptr);
}
