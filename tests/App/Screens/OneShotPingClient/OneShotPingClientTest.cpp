#include "App/Screens/OneShotPingClient.h"
#include "Platform/Lifetime/SharedInstance.h"
#include "tests/support/icmp/EchoEventLog.h"
#include "tests/support/icmp/IcmpHostsTest.h"
#include "tests/support/icmp/IcmpTestHosts.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

class OneShotPingClientTest : public IcmpHostsTest {
protected:
    // Every result the shared client hands over for `host`.
    std::vector<std::optional<std::string>> ping(const std::string& host) {
        std::vector<std::optional<std::string>> results;
        OneShotPingClient::pingHostname(
            host, [&results](const std::optional<std::string>& text) { results.push_back(text); });
        EXPECT_TRUE(runUntil([&] { return !results.empty(); }));
        return results;
    }

    // The client the shared accessor hands out, one per test.
    SharedInstance<OneShotPingClient> client;
};

int wholeMilliseconds(const std::optional<std::string>& text) {
    EXPECT_TRUE(text.has_value());
    EXPECT_EQ(text.value_or("").find_first_not_of("0123456789"), std::string::npos);
    return std::stoi(text.value_or("-1"));
}

// Rounded to the nearest: 12.4 reads 12, 0.6 reads 1. A busy machine only
// ever lengthens a round trip, so the shortest counts; measuring stops once
// both are in range, and only a client that always reads long fails.
TEST_F(OneShotPingClientTest, GivesWholeMillisecondsRoundedToTheNearest) {
    hosts->answer(IcmpTestHosts::address(1), "delay 12.4");
    hosts->answer(IcmpTestHosts::address(2), "delay 0.6");
    int slow = 1000;
    int fast = 1000;
    for (int attempt = 0; attempt < 30 && (slow > 13 || fast > 2); ++attempt) {
        slow = std::min(slow, wholeMilliseconds(ping(IcmpTestHosts::address(1)).at(0)));
        fast = std::min(fast, wholeMilliseconds(ping(IcmpTestHosts::address(2)).at(0)));
    }
    EXPECT_GE(slow, 12);
    EXPECT_LE(slow, 13);
    EXPECT_GE(fast, 1);
    EXPECT_LE(fast, 2);
}

// No time-out: a reply that takes longer than the echo client's usual second
// is still the result.
TEST_F(OneShotPingClientTest, ASlowReplyIsStillTheResult) {
    hosts->answer(IcmpTestHosts::address(7), "delay 1500");
    const auto results = ping(IcmpTestHosts::address(7));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_GE(wholeMilliseconds(results[0]), 1500);
}

TEST_F(OneShotPingClientTest, FailuresGiveOneCallWithNothing) {
    hosts->answer(IcmpTestHosts::address(3), "wrongseq 5");
    for (const std::string& host :
         {std::string(IcmpTestHosts::kUnresolvableName), IcmpTestHosts::address(3)}) {
        SCOPED_TRACE(host);
        const auto results = ping(host);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_FALSE(results[0].has_value());
    }
    // The right reply that followed the unexpected one called nothing more:
    // a later measurement is the barrier.
    hosts->answer(IcmpTestHosts::address(4), "delay 10");
    EXPECT_TRUE(ping(IcmpTestHosts::address(4)).at(0).has_value());
}

TEST_F(OneShotPingClientTest, ASecondRequestReplacesTheFirst) {
    hosts->answer(IcmpTestHosts::address(5), "delay 1");
    hosts->answer(IcmpTestHosts::address(6), "delay 30");
    int firstCalls = 0;
    OneShotPingClient::pingHostname(IcmpTestHosts::address(5),
                                    [&](const std::optional<std::string>&) { ++firstCalls; });
    const auto results = ping(IcmpTestHosts::address(6));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_GE(wholeMilliseconds(results[0]), 30);
    EXPECT_EQ(firstCalls, 0);
}

} // namespace
