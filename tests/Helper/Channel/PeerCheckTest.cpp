// Only clients signed as the application are served: probes that are not, or
// whose signature is wrong, get nothing and change nothing.
#include "tests/Helper/Channel/ChannelPeer.h"
#include "tests/Helper/Channel/ProbeRunner.h"
#include "tests/support/helper/HelperProcess.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

kavrin::XPCRequest connectRequest(const std::string& marker) {
    kavrin::XPCRequest request = ChannelPeer::request(kavrin::CONNECT);
    kavrin::Server* server = request.mutable_connect();
    server->set_id(1);
    server->set_country("Nowhere");
    server->set_name("Nowhere");
    server->set_dns(marker + ".invalid");
    server->set_port(1194);
    server->set_protocol(kavrin::TCP);
    server->set_login("user");
    server->set_password("secret");
    return request;
}

class PeerCheckTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(helper.start()); }

    HelperProcess helper;
};

TEST_F(PeerCheckTest, ClientsNotSignedAsTheApplicationGetNoReplyAndChangeNothing) {
    const struct {
        std::string name;
        std::string reason;
    } probes[] = {
        {"probe_unsigned", "probe_unsigned.sig: No such file"},
        {"probe_wrong_identifier", "signed as \"org.example.NotKavrin\""},
        {"probe_foreign_certificate", "certificate not trusted"},
        {"probe_altered_after_signing", "does not match its signature"},
        {"probe_malformed_header", "probe_malformed_header: malformed ELF header"},
    };
    for (const auto& [name, reason] : probes) {
        SCOPED_TRACE(name);
        const std::size_t mark = helper.lineCount();
        const std::string output =
            runProbe(std::string(KAVRIN_PROBE_DIR) + "/" + name, helper.socketPath(),
                     {pathesRequest(name), connectRequest(name)});
        EXPECT_EQ(output, "no reply\nno reply\n");
        // Each of the probe's two connections (it reconnects after a refusal)
        // is refused for the same reason. The helper's lines reach the test
        // after the probe ended: both must be in before the next probe's mark.
        EXPECT_TRUE(helper.waitForLines(reason, 2, mark));
        EXPECT_EQ(helper.countLines("Refused a client", mark), 2u);
        EXPECT_EQ(helper.countLines("Received event in helper", mark), 0u);
        EXPECT_EQ(helper.countLines("/" + name + "/openvpn", mark), 0u);
        EXPECT_EQ(helper.countLines("Connecting to", mark), 0u);
    }
    ChannelPeer signedPeer(helper.socketPath());
    const auto status = signedPeer.ask(ChannelPeer::request(kavrin::STATUS));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status().status(), kavrin::DISCONNECTED);
}

// Stripping after signing (as a package build does) leaves what was signed.
TEST_F(PeerCheckTest, ProbesSignedAsTheApplicationAreServedStrippedOrNot) {
    for (const std::string name : {"probe_signed", "probe_stripped_after_signing"}) {
        SCOPED_TRACE(name);
        const std::size_t mark = helper.lineCount();
        const std::string output =
            runProbe(std::string(KAVRIN_PROBE_DIR) + "/" + name, helper.socketPath(),
                     {pathesRequest(name), ChannelPeer::request(kavrin::VERSION)});
        // Served: its made-up paths lead to no packaged program, so Pathes answers Fail.
        EXPECT_EQ(output, "reply 08011a020801\nreply 0800120408011000\n");
        EXPECT_TRUE(helper.waitForLine("OpenVPN binary path: /" + name + "/openvpn", mark));
        EXPECT_EQ(helper.countLines("Refused a client", mark), 0u);
    }
}

} // namespace
