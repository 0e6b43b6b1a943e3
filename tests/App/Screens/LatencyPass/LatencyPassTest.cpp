/*
 * Runs a LatencyPass over servers in a temporary store, against ICMP test hosts that answer after
 * a set delay or never. The fixture is itself the pass's listener and records the reported steps,
 * percentages and end, while results are read back from the store. The hosts' answers and the
 * servers must be in place before a pass is made, because it is given the list of free servers
 * when constructed.
 */
#include "App/Screens/LatencyPass.h"
#include "tests/support/icmp/EchoEventLog.h"
#include "tests/support/icmp/IcmpHostsTest.h"
#include "tests/support/icmp/IcmpTestHosts.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class LatencyPassTest : public IcmpHostsTest, public LatencyPass::Listener {
protected:
    void SetUp() override {
        IcmpHostsTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        store.createTableNamed();
    }

    // The last argument decides whether the pass sees the server: "1" puts it in the free list,
    // "0" keeps it out.
    void addServer(const std::string& sid, const std::string& dns, const std::string& free) {
        store.insertServer(sid, "Country " + sid, dns, "1194", "", "1", "1", "1", "1", "0", "0",
                           "0", "0", "0", "0", "0", "1", "0", "de", free);
    }

    std::string pingOf(const std::string& sid) { return store.getSelectedServers(sid)->at("ping"); }

    // Events are served until passEnded() has been called, so the local pass is destroyed only
    // after its work is over.
    void runPass() {
        LatencyPass pass(store, store.getAllFreeServers(), *this);
        pass.start();
        ASSERT_TRUE(runUntil([&] { return ended > 0; }, 20000));
    }

    void passMovedTo(int index) override { steps.push_back(index); }
    // The cast drops the fraction, so a third of the way is recorded as 33 and two thirds as 66.
    void passProgressed(float percent) override { progress.push_back(static_cast<int>(percent)); }
    void passEnded() override { ++ended; }

    QTemporaryDir dir;
    // Declared after dir because its path lies in that directory; members are built in this order
    // and destroyed in reverse, so the store goes first.
    DataBase store{dir.filePath("Servers.db").toStdString()};
    std::vector<int> steps;
    std::vector<int> progress;
    int ended = 0;
};

// The answering hosts' delays lie far apart, so that a busy machine
// lengthening one round trip keeps them apart.
TEST_F(LatencyPassTest, MeasuresEachFreeServerInTurnAndStoresItsResult) {
    hosts->answer(IcmpTestHosts::address(1), "delay 5");
    hosts->answer(IcmpTestHosts::address(2), "never");
    hosts->answer(IcmpTestHosts::address(3), "delay 100");
    hosts->answer(IcmpTestHosts::address(4), "delay 1");
    addServer("1", IcmpTestHosts::address(1), "1");
    addServer("2", IcmpTestHosts::address(2), "1");
    addServer("3", IcmpTestHosts::address(3), "1");
    addServer("4", IcmpTestHosts::address(4), "0");
    // An older result for the silent host, to show that a failed measurement replaces it with
    // "0.0".
    store.InsertPing("2", "40");

    runPass();

    // Three free servers give four steps: 0 to 2 for the servers and 3, equal to their number,
    // once the last is done.
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(progress, (std::vector<int>{0, 33, 66, 100}));
    EXPECT_EQ(ended, 1);
    const int first = std::stoi(pingOf("1"));
    EXPECT_GE(first, 5);
    EXPECT_LT(first, 100);
    EXPECT_EQ(pingOf("2"), "0.0");
    EXPECT_GE(std::stoi(pingOf("3")), 100);
    EXPECT_TRUE(hosts->requestsTo(IcmpTestHosts::address(4)).empty());
    // The failure mark does not count as a measurement, so server 2 is missing from this list.
    const auto measured = store.getPingedServers();
    ASSERT_EQ(measured.size(), 2u);
    EXPECT_EQ(measured[0].at("sid"), "1");
    EXPECT_EQ(measured[1].at("sid"), "3");
}

TEST_F(LatencyPassTest, UnresolvableFailsAndSubMillisecondCountsAsOne) {
    hosts->answer(IcmpTestHosts::address(5), "delay 0");
    // A name that cannot be resolved must be marked as failed without stopping the pass before the
    // second server.
    addServer("1", IcmpTestHosts::kUnresolvableName, "1");
    addServer("2", IcmpTestHosts::address(5), "1");
    store.InsertPing("1", "30");

    runPass();

    EXPECT_EQ(pingOf("1"), "0.0");
    // 1.0 on a quiet machine; never the failure mark.
    EXPECT_GE(std::stod(pingOf("2")), 1.0);
    EXPECT_EQ(ended, 1);
}

TEST_F(LatencyPassTest, NoFreeServerEndsAtOnceWithoutARequest) {
    addServer("1", IcmpTestHosts::address(6), "0");
    const auto requestsBefore = hosts->requestCount();
    runPass();
    // With an empty list there is no percentage to report, but passEnded() still comes, or
    // runPass() would time out.
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(hosts->requestCount(), requestsBefore);
}

TEST_F(LatencyPassTest, CancelKeepsWhatWasStored) {
    hosts->answer(IcmpTestHosts::address(7), "delay 1");
    hosts->answer(IcmpTestHosts::address(8), "never");
    addServer("1", IcmpTestHosts::address(7), "1");
    addServer("2", IcmpTestHosts::address(8), "1");
    addServer("3", IcmpTestHosts::address(9), "1");
    store.InsertPing("2", "40");
    store.InsertPing("3", "50");
    LatencyPass pass(store, store.getAllFreeServers(), *this);
    pass.start();
    // Servers are measured in turn, so a request to the second host means the first result is
    // already stored. The second never answers, which holds the pass there for the cancel.
    ASSERT_TRUE(runUntil([&] { return !hosts->requestsTo(IcmpTestHosts::address(8)).empty(); }));
    pass.cancel();
    EXPECT_NE(pingOf("1"), "0.0");
    // Neither the interrupted server nor the one not yet reached is marked as failed; both keep
    // their earlier values.
    EXPECT_EQ(pingOf("2"), "40.0");
    EXPECT_EQ(pingOf("3"), "50.0");
    // A cancelled pass does not report an end, so a caller must not wait for passEnded() after
    // cancel().
    EXPECT_EQ(ended, 0);
}

} // namespace
