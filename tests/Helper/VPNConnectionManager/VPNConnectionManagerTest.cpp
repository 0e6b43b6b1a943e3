/*
 * Drives a real manager over the test roads in TestRoads, whose fields decide whether a connection
 * comes up, what a failure reports and how a teardown ends. The tests follow three pieces of state
 * through connect and disconnect: the stored worker, the connected server and the extended status.
 * Being connected takes both a server and a worker, so several tests leave one of them out.
 * Workers still alive are counted to show that a teardown really ended them.
 */
#include "Helper/VPNConnectionManager/VPNConnectionManager.h"

#include "tests/support/log/CapturedLog.h"
#include "tests/support/protocol/SameMessage.h"
#include "tests/support/roads/TestRoad.h"

#include <future>
#include <gtest/gtest.h>

namespace {

using kavrin::testing::sameMessage;

TEST(VPNConnectionManagerTest, DisconnectWhileIdleAnswersOkAndChangesNothing) {
    TestRoads roads;
    EXPECT_TRUE(roads.manager.disconnect());
    EXPECT_FALSE(roads.manager.connectedServer());
    EXPECT_FALSE(roads.manager.clientThread());

    // A failed attempt's worker stays stored, unstarted; Disconnect leaves it.
    roads.openvpn->comesUp = false;
    EXPECT_FALSE(roads.manager.connectToServer(makeServer(kavrin::TCP)));
    const auto failedWorker = roads.manager.clientThread();
    // Must be non-null here, or the comparison at the end would also pass with two null workers.
    ASSERT_TRUE(failedWorker);
    EXPECT_FALSE(roads.manager.isConnected());
    EXPECT_TRUE(roads.manager.disconnect());
    EXPECT_EQ(roads.manager.clientThread(), failedWorker);
}

TEST(VPNConnectionManagerTest, ConnectTakesTheRoadOfTheProtocol) {
    // Pairs each protocol with a pointer to the TestRoads member expected to serve it; TCP and UDP
    // share the openvpn road.
    const struct {
        kavrin::Protocol protocol;
        TestRoad* TestRoads::*road;
    } cases[] = {
        {kavrin::PPTP, &TestRoads::pptp},
        {kavrin::L2TP, &TestRoads::l2tp},
        {kavrin::TCP, &TestRoads::openvpn},
        {kavrin::UDP, &TestRoads::openvpn},
    };
    for (const auto& c : cases) {
        // Fresh roads for each case, so the connect counters start at zero.
        TestRoads roads;
        const auto server = makeServer(c.protocol);
        EXPECT_TRUE(roads.manager.connectToServer(server));
        EXPECT_EQ((roads.*c.road)->connects(), 1) << kavrin::Protocol_Name(c.protocol);
        // The sum shows that the other two roads were left alone: for PPTP it is 1 + 0 + 0.
        EXPECT_EQ(roads.pptp->connects() + roads.l2tp->connects() + roads.openvpn->connects(), 1);
        EXPECT_TRUE(roads.manager.isConnected());
        EXPECT_EQ(roads.manager.extStatus(), kavrin::Success);
        // Stops the test when there is no server, since the next line dereferences it.
        ASSERT_TRUE(roads.manager.connectedServer());
        EXPECT_TRUE(sameMessage(*roads.manager.connectedServer(), server));
    }
}

TEST(VPNConnectionManagerTest, DisconnectEndsTheWorkerAndAnswersItsTeardown) {
    for (const bool teardownSucceeds : {true, false}) {
        TestRoads roads;
        roads.l2tp->teardownSucceeds = teardownSucceeds;
        ASSERT_TRUE(roads.manager.connectToServer(makeServer(kavrin::L2TP)));
        ASSERT_EQ(roads.liveWorkers(), 1);
        // The answer is the teardown's own result, but the state checked below is cleared in both
        // cases: a failed teardown still leaves no worker and no server.
        EXPECT_EQ(roads.manager.disconnect(), teardownSucceeds);
        EXPECT_EQ(roads.liveWorkers(), 0);
        EXPECT_FALSE(roads.manager.clientThread());
        EXPECT_FALSE(roads.manager.connectedServer());
        EXPECT_FALSE(roads.manager.isConnected());
    }
}

TEST(VPNConnectionManagerTest, ConnectWhileConnectedTearsTheOldConnectionDownFirst) {
    // Also when that teardown fails: the old worker is gone either way.
    for (const bool teardownSucceeds : {true, false}) {
        TestRoads roads;
        CapturedLog log;
        roads.openvpn->teardownSucceeds = teardownSucceeds;
        ASSERT_TRUE(roads.manager.connectToServer(makeServer(kavrin::UDP, "first.example")));
        const auto second = makeServer(kavrin::PPTP, "second.example");
        EXPECT_TRUE(roads.manager.connectToServer(second));

        // One entry, and it is false: the PPTP road was called once, when the manager no longer
        // counted as connected.
        EXPECT_EQ(roads.pptp->connectedWhenCalled, std::vector<bool>{false});
        // One live worker in all and none on the openvpn road, so the one left belongs to the
        // second connection.
        EXPECT_EQ(roads.liveWorkers(), 1);
        EXPECT_EQ(roads.openvpn->liveWorkers(), 0);
        EXPECT_EQ(roads.manager.connectedServer()->dns(), "second.example");
        // The warning is expected exactly when the first teardown failed, and must be absent when
        // it succeeded.
        EXPECT_EQ(log.has("Disconnect before connect failed; connecting anyway"),
                  !teardownSucceeds);
    }
}

TEST(VPNConnectionManagerTest, FailedConnectNeverAnswersAnEarlierOutcome) {
    const struct {
        const char* name;
        bool earlierConnected; // else the earlier Connect failed with AuthFailed
        // What the road reports during the failing attempt; nullopt means that it sets no status
        // at all.
        std::optional<kavrin::ExtStatus> roadSays;
        kavrin::ExtStatus answered;
    } cases[] = {
        {"authentication failed", true, kavrin::AuthFailed, kavrin::AuthFailed},
        {"other failure", true, kavrin::OtherFailed, kavrin::OtherFailed},
        {"road says nothing after a success", true, std::nullopt, kavrin::OtherFailed},
        {"road says nothing after AuthFailed", false, std::nullopt, kavrin::OtherFailed},
        {"road says Success but failed", true, kavrin::Success, kavrin::OtherFailed},
    };
    for (const auto& c : cases) {
        TestRoads roads;
        if (c.earlierConnected) {
            // Leaves Success behind as the earlier outcome, which the failing attempt below must
            // not pass on as its own.
            ASSERT_TRUE(roads.manager.connectToServer(makeServer(kavrin::TCP)));
            ASSERT_TRUE(roads.manager.disconnect());
        } else {
            roads.openvpn->comesUp = false;
            // Leaves AuthFailed behind. The next attempt reports nothing, so an answer of
            // AuthFailed would be the stale one; OtherFailed is expected instead.
            roads.openvpn->failureStatus = kavrin::AuthFailed;
            ASSERT_FALSE(roads.manager.connectToServer(makeServer(kavrin::TCP)));
        }

        // From here on comes the attempt under test, with the road set to fail and to report what
        // the case says.
        roads.openvpn->comesUp = false;
        roads.openvpn->failureStatus = c.roadSays;
        EXPECT_FALSE(roads.manager.connectToServer(makeServer(kavrin::TCP))) << c.name;
        EXPECT_EQ(roads.manager.extStatus(), c.answered) << c.name;
        EXPECT_FALSE(roads.manager.isConnected()) << c.name;
    }
}

TEST(VPNConnectionManagerTest, StateAnswersAtOnceDuringALongConnect) {
    TestRoads roads;
    std::promise<void> release;
    // The road holds its connect until this future is ready, and fulfils the entered promise on
    // its way in.
    roads.pptp->release = release.get_future().share();
    auto entered = roads.pptp->entered.get_future();
    auto connecting = std::async(std::launch::async, [&] {
        return roads.manager.connectToServer(makeServer(kavrin::PPTP));
    });
    // Without this wait the state could be read before the connect had begun, and the test would
    // only see an idle manager.
    entered.wait();

    // The Connect holds the operation lock and waits in its road; the state
    // lock is free. A deadlock here hangs the test until its time-out.
    auto status = std::async(std::launch::async, [&] { return roads.manager.connectionState(); });
    const auto state = status.get();
    EXPECT_FALSE(state.connected);
    EXPECT_FALSE(state.server);
    EXPECT_FALSE(roads.manager.isConnected());
    // The worker is stored before its road has come up, while the server is still missing; that is
    // why the manager does not yet count as connected.
    EXPECT_TRUE(roads.manager.clientThread());

    // Has to come before connecting.get(), which would otherwise wait for a road that nobody
    // releases.
    release.set_value();
    EXPECT_TRUE(connecting.get());
    EXPECT_TRUE(roads.manager.isConnected());
}

TEST(VPNConnectionManagerTest, ConnectedServerWithoutWorkerIsNotConnected) {
    // What an unconfirmed L2TP teardown leaves behind.
    TestRoads roads;
    roads.manager.setConnectedServer(makeServer(kavrin::L2TP));
    EXPECT_FALSE(roads.manager.isConnected());
    // With no worker there is nothing to tear down, so disconnect answers true and the server set
    // above stays.
    EXPECT_TRUE(roads.manager.disconnect());
    EXPECT_TRUE(roads.manager.connectedServer());
}

TEST(VPNConnectionManagerTest, ReplacingARunningWorkerTearsItDownWithoutDeadlock) {
    TestRoads roads;
    ASSERT_TRUE(roads.manager.connectToServer(makeServer(kavrin::TCP)));
    // Its teardown clears the server under the state lock, which the
    // replacement must not hold while the old worker ends.
    roads.manager.setClientThread(nullptr);
    // The old worker has already ended when setClientThread returns, so both checks can follow
    // without waiting.
    EXPECT_EQ(roads.liveWorkers(), 0);
    EXPECT_FALSE(roads.manager.connectedServer());
}

} // namespace
