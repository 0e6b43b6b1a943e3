// A test build of the helper whose Connect blocks until the test opens a gate:
// what other peers see meanwhile, and what a Connect while connected does.
#include "tests/Helper/Channel/ChannelPeer.h"
#include "tests/support/helper/GatedHelperProcess.h"
#include "tests/support/threads/ThreadLimit.h"

#include <gtest/gtest.h>

namespace {

// The login and password are filled in so that a later Status can be checked for leaving them out.
kavrin::XPCRequest connectRequest() {
    kavrin::XPCRequest request = ChannelPeer::request(kavrin::CONNECT);
    kavrin::Server* server = request.mutable_connect();
    server->set_id(7);
    server->set_country("Iceland");
    server->set_name("Reykjavik 2");
    server->set_dns("vpn.example.net");
    server->set_port(1194);
    server->set_protocol(kavrin::UDP);
    server->set_login("alice");
    server->set_password("wonderland");
    return request;
}

// A wait of zero seconds only polls, so a test can check that a reply is still outstanding without
// being held up by it.
bool ready(const std::shared_future<ChannelPeer::Reply>& reply) {
    return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

class GatedHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(helper.hasGate());
        ASSERT_TRUE(helper.start());
    }

    // Lets the waiting Connect end: 's' succeeds, 'a' fails on authentication.
    void openGate(char outcome) { ASSERT_TRUE(helper.openGate(outcome)); }

    // Brings the peer to the connected state. The mark is taken before sending, so a waiting line
    // from an earlier Connect can't be mistaken for this one, and the gate is opened only once the
    // helper is seen waiting at it.
    void connect(ChannelPeer& peer) {
        const std::size_t mark = helper.lineCount();
        const auto reply = peer.send(connectRequest());
        ASSERT_TRUE(helper.waitForLine("Gate road waiting", mark));
        openGate('s');
        const auto response = ChannelPeer::response(reply);
        ASSERT_TRUE(response);
        ASSERT_EQ(response->connect().status(), kavrin::OK);
    }

    GatedHelperProcess helper;
};

TEST_F(GatedHelperTest, OtherPeersAreAnsweredAtOnceDuringALongConnect) {
    ChannelPeer connecting(helper.socketPath());
    ChannelPeer watching(helper.socketPath());
    const std::size_t mark = helper.lineCount();
    const auto connectReply = connecting.send(connectRequest());
    ASSERT_TRUE(helper.waitForLine("Gate road waiting", mark));
    // Sent only after the helper logged that it waits, so the Connect is already under way and
    // this request has to queue behind it.
    const auto samePeerStatus = connecting.send(ChannelPeer::request(kavrin::STATUS));

    const auto duringConnect = watching.ask(ChannelPeer::request(kavrin::STATUS));
    ASSERT_TRUE(duringConnect);
    // A Connect still in progress counts as disconnected, and its server is not named yet.
    EXPECT_EQ(duringConnect->status().status(), kavrin::DISCONNECTED);
    EXPECT_FALSE(duringConnect->status().has_server());
    EXPECT_FALSE(ready(connectReply));
    EXPECT_FALSE(ready(samePeerStatus));

    openGate('s');
    const auto connected = ChannelPeer::response(connectReply);
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->connect().status(), kavrin::OK);
    EXPECT_EQ(connected->connect().extstatus(), kavrin::Success);
    // The connecting peer's own Status waited behind its Connect.
    const auto afterConnect = ChannelPeer::response(samePeerStatus);
    ASSERT_TRUE(afterConnect);
    EXPECT_EQ(afterConnect->status().status(), kavrin::CONNECTED);
    // Any served peer may ask for Status: it carries the server without its credentials.
    kavrin::Server expected = connectRequest().connect();
    expected.set_login("");
    expected.set_password("");
    // Comparing the serialized messages covers the whole server, so a field that is lost, altered
    // or added fails the test as well as a leaked credential.
    EXPECT_EQ(afterConnect->status().server().SerializeAsString(), expected.SerializeAsString());
}

TEST_F(GatedHelperTest, ConnectWhileConnectedEndsTheFirstConnectionFirst) {
    ChannelPeer peer(helper.socketPath());
    connect(peer);
    // Taken after the first Connect has finished, so the lines searched below belong to the second
    // one.
    const std::size_t mark = helper.lineCount();
    const auto second = peer.send(connectRequest());
    ASSERT_TRUE(helper.waitForLine("Gate road waiting", mark));
    const auto lines = helper.lines();
    const auto tornDown = std::find(lines.begin() + mark, lines.end(), "Gate road torn down");
    const auto waiting = std::find(lines.begin() + mark, lines.end(), "Gate road waiting");
    // If the teardown was never logged, its iterator is the end of the list, which is not before
    // the waiting line, so a missing teardown fails here as well as a late one.
    EXPECT_LT(tornDown, waiting);

    // The second Connect fails after the first connection is already gone, so the helper must end
    // up disconnected rather than fall back to the first.
    openGate('a');
    const auto response = ChannelPeer::response(second);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->connect().status(), kavrin::FAIL);
    EXPECT_EQ(response->connect().extstatus(), kavrin::AuthFailed);
    const auto status = peer.ask(ChannelPeer::request(kavrin::STATUS));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status().status(), kavrin::DISCONNECTED);
}

TEST_F(GatedHelperTest, APeerGoingAwayLeavesTheConnectionToTheNext) {
    {
        // Lives only in this block: leaving it destroys the peer while its connection is up.
        ChannelPeer application(helper.socketPath());
        connect(application);
    }
    ASSERT_TRUE(helper.waitForLine("Invalid XPC connection"));
    // Counted without a mark, over the helper's whole log, and only after the helper has noticed
    // that the peer is gone.
    EXPECT_EQ(helper.countLines("Gate road torn down"), 0u);
    ChannelPeer restarted(helper.socketPath());
    const auto status = restarted.ask(ChannelPeer::request(kavrin::STATUS));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status().status(), kavrin::CONNECTED);
    EXPECT_EQ(status->status().server().dns(), "vpn.example.net");
}

TEST_F(GatedHelperTest, AWorkerThatCannotStartLeavesNoTunnelAndTheHelperLivesOn) {
    ChannelPeer peer(helper.socketPath());
    const std::size_t mark = helper.lineCount();
    const auto reply = peer.send(connectRequest());
    ASSERT_TRUE(helper.waitForLine("Gate road waiting", mark));
    // Set up while the Connect is held at the gate, so the cap counts the threads the helper
    // already runs and the next one it tries to start is refused.
    ThreadLimit limit(helper.pid());
    if (!limit.available()) {
        GTEST_SKIP() << "needs root and a pids cgroup hierarchy";
    }
    // The tunnel comes up, then its worker's thread cannot start.
    ASSERT_TRUE(limit.capAtCurrent());
    openGate('s');
    const auto response = ChannelPeer::response(reply);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->connect().status(), kavrin::FAIL);
    // The gate reported success, so the failure must come back as a general one, not as a failed
    // authentication.
    EXPECT_EQ(response->connect().extstatus(), kavrin::OtherFailed);
    EXPECT_TRUE(helper.waitForLine("Gate road torn down", mark));
    EXPECT_TRUE(helper.isRunning());

    // With the cap gone, the same helper process must report a clean state and then complete a new
    // Connect, which shows that the failed one left nothing behind to block it.
    ASSERT_TRUE(limit.lift());
    const auto status = peer.ask(ChannelPeer::request(kavrin::STATUS));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status().status(), kavrin::DISCONNECTED);
    EXPECT_FALSE(status->status().has_server());
    connect(peer);
    const auto connected = peer.ask(ChannelPeer::request(kavrin::STATUS));
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->status().status(), kavrin::CONNECTED);
}

} // namespace
