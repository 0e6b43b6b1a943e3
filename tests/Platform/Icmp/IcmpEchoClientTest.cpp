/*
 * Runs an echo client against scripted ICMP hosts, once over a datagram socket and once over a raw
 * one. SetUp steers the choice of socket through the ping group range, and setUpClient then waits
 * for the set-up to complete and checks that the expected kind was taken. Each host answers as its
 * behaviour text says and records the requests it got, while the client's events gather in an
 * EchoEventLog. Events arrive only while runUntil is running, so the tests alternate between
 * sending and waiting. Where an event must not come, a later client's exchange serves as the proof
 * that enough time has passed.
 */
#include "Platform/Icmp/IcmpEchoClient.h"
#include "tests/support/icmp/EchoEventLog.h"
#include "tests/support/icmp/IcmpTestHosts.h"

#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class EchoClientTest : public testing::TestWithParam<IcmpSocket::Kind> {
protected:
    void SetUp() override {
        hosts = IcmpTestHosts::current();
        if (hosts == nullptr) {
            GTEST_SKIP() << "the ICMP test hosts need root";
        }
        // With every group allowed the client is expected to get a datagram socket; with none
        // allowed it has to fall back to a raw one, which root may open.
        hosts->setPingGroupRange(GetParam() == IcmpSocket::Kind::Datagram
                                     ? IcmpTestHosts::kEveryGroup
                                     : IcmpTestHosts::kNoGroup);
    }

    // A client of `host` that is set up, or a test failure.
    std::unique_ptr<IcmpEchoClient> setUpClient(const std::string& host) {
        auto client = std::make_unique<IcmpEchoClient>(host);
        client->setReceiver(&log);
        // Short, so a host that never answers costs a test under half a second.
        client->setReplyTimeout(400ms);
        client->setInterval(10s);
        // Holds no value until the completion runs, then an empty text for success or the error,
        // so a missing completion and a failure can be told apart.
        std::optional<std::string> outcome;
        client->setUp(
            [&](bool success, const std::string& error) { outcome = success ? "" : error; });
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return a client.
        EXPECT_TRUE(runUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(outcome.value_or("no completion"), "");
        EXPECT_EQ(client->socketKind(), GetParam());
        return client;
    }

    // Host n of this socket kind: the two kinds may share one request log.
    std::string host(int n) const {
        // Host 20 is address 20 for the datagram run and address 120 for the raw run, so neither
        // sees the other's requests. Numbers used in the tests must therefore stay clear of each
        // other with 100 added.
        return IcmpTestHosts::address(GetParam() == IcmpSocket::Kind::Datagram ? n : n + 100);
    }

    bool runUntilEvents(std::size_t count) {
        return runUntil([&] { return log.events.size() >= count; });
    }

    // Null without root, in which case SetUp skips the test before its body can use it.
    IcmpTestHosts* hosts = nullptr;
    // Clients keep a plain pointer to it; as a fixture member it outlives those created in a test
    // body.
    EchoEventLog log;
};

// A behaviour for the test host and the kinds of event the client must then report, in order.
struct PeerCase {
    std::string behaviour;
    std::vector<std::string> events;
};

TEST_P(EchoClientTest, EachPeerBehaviourGivesItsEvent) {
    // A reply with a wrong sequence is unexpected and leaves the request open, so the right one
    // still counts as its reply. With two copies the first settles the request and the second is
    // unexpected.
    const std::vector<PeerCase> cases = {
        {"delay 5", {"sent", "reply"}},
        {"never", {"sent", "timeout"}},
        {"wrongseq 100", {"sent", "unexpected", "reply"}},
        {"twice 5", {"sent", "reply", "unexpected"}},
    };
    int n = 10;
    for (const auto& peer : cases) {
        SCOPED_TRACE(peer.behaviour);
        // A new address for each case, 11 to 14 (plus 100 for raw), so the request list below
        // holds this case's request alone.
        const std::string address = host(++n);
        hosts->answer(address, peer.behaviour);
        log.events.clear();
        auto client = setUpClient(address);
        client->sendEchoRequest();
        ASSERT_TRUE(runUntilEvents(peer.events.size()));
        EXPECT_EQ(log.kinds(), peer.events);
        const auto requests = hosts->requestsTo(address);
        ASSERT_EQ(requests.size(), 1u);
        // The sequence seen by the host must be the one the client reported when it sent.
        EXPECT_EQ(requests[0].sequence, log.events[0].summary.sequence);
        EXPECT_EQ(requests[0].timeToLive, 49);
        EXPECT_TRUE(requests[0].payloadOfSevens);
    }
}

// On a busy machine the responder may answer late, and either side may be
// held between its time stamp and its send: what counts is the smallest
// round trip beyond the time the responder held its answer (measured until
// one is close enough, so only a client that always reads long fails).
TEST_P(EchoClientTest, RoundTripIsWithinTwoMillisecondsOfTheDelay) {
    for (const double delayMs : {3.0, 25.0}) {
        const std::string address = host(delayMs < 10 ? 20 : 21);
        hosts->answer(address, "delay " + std::to_string(delayMs));
        auto client = setUpClient(address);
        // Starts far above the limit, so that the loop runs at least once and a first measurement
        // always replaces it.
        double smallestExcessMs = 1e9;
        for (int attempt = 0; attempt < 30 && smallestExcessMs > 2.0; ++attempt) {
            log.events.clear();
            client->sendEchoRequest();
            ASSERT_TRUE(runUntilEvents(2));
            ASSERT_EQ(log.events[1].kind, "reply");
            const auto heldMs = hosts->heldMilliseconds(address, log.events[1].summary.sequence);
            ASSERT_TRUE(heldMs.has_value());
            EXPECT_GE(*heldMs, delayMs);
            const double measuredMs = log.events[1].summary.roundTripSeconds * 1000.0;
            EXPECT_GE(measuredMs, delayMs);
            // If the host held its answer for 3.4 ms and the client measured 4.1 ms, the excess is
            // 0.7 ms and the loop ends; an excess of 5 ms leads to another attempt, up to 30.
            smallestExcessMs = std::min(smallestExcessMs, measuredMs - *heldMs);
        }
        EXPECT_LE(smallestExcessMs, 2.0);
    }
}

TEST_P(EchoClientTest, StartRepeatsAtTheIntervalWithRisingSequence) {
    const std::string address = host(30);
    hosts->answer(address, "delay 1");
    auto client = setUpClient(address);
    client->setInterval(50ms);
    client->start();
    ASSERT_TRUE(runUntil([&] { return hosts->requestsTo(address).size() >= 3; }));
    client->stop();
    // Read again after the stop, as more than three requests may have arrived by then; all are
    // checked.
    const auto requests = hosts->requestsTo(address);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        // A new client counts from 0, so the index of a request is also its sequence.
        EXPECT_EQ(requests[i].sequence, static_cast<int>(i));
    }
}

TEST_P(EchoClientTest, IPv6WhenTheNameHasNoIPv4Address) {
    hosts->answer(IcmpTestHosts::address6(251), "delay 2");
    hosts->answer(IcmpTestHosts::address(250), "delay 2");
    hosts->answer(IcmpTestHosts::address6(250), "delay 2");
    // These addresses do not depend on the socket kind, so the second run finds the first run's
    // requests there; only the growth by one is compared.
    const auto v6Before = hosts->requestsTo(IcmpTestHosts::address6(251)).size();
    const auto v4Before = hosts->requestsTo(IcmpTestHosts::address(250)).size();
    for (const std::string name : {IcmpTestHosts::kIPv6OnlyName, IcmpTestHosts::kDualStackName}) {
        log.events.clear();
        auto client = setUpClient(name);
        client->sendEchoRequest();
        ASSERT_TRUE(runUntilEvents(2));
        EXPECT_EQ(log.events[1].kind, "reply") << log.events[1].summary.text;
    }
    EXPECT_EQ(hosts->requestsTo(IcmpTestHosts::address6(251)).size(), v6Before + 1);
    EXPECT_EQ(hosts->requestsTo(IcmpTestHosts::address(250)).size(), v4Before + 1);
    // This host would have answered, so an empty list shows that the client chose IPv4 for the
    // name with both addresses and never tried IPv6.
    EXPECT_TRUE(hosts->requestsTo(IcmpTestHosts::address6(250)).empty());
}

TEST_P(EchoClientTest, NoEventAfterStop) {
    const std::string twice = host(40);
    const std::string silent = host(41);
    const std::string prompt = host(42);
    hosts->answer(twice, "twice 1");
    hosts->answer(silent, "never");
    hosts->answer(prompt, "delay 1");

    // Stopped inside the reply while the second copy may already wait.
    auto first = setUpClient(twice);
    log.onEvent = [](IcmpEchoClient& client, const EchoEventLog::Event& event) {
        if (event.kind == "reply") {
            client.stop();
        }
    };
    first->sendEchoRequest();
    // Stopped with its reply time-out running.
    auto second = setUpClient(silent);
    second->sendEchoRequest();
    second->stop();
    // Stopped before its set-up completed.
    IcmpEchoClient third(prompt);
    bool thirdCompleted = false;
    third.setUp([&](bool, const std::string&) { thirdCompleted = true; });
    third.stop();

    // A later client's full round trip and time-out are the barrier.
    EchoEventLog later;
    auto barrier = setUpClient(prompt);
    // Replaces the shared log as receiver, so the barrier's own events do not mix with those of
    // the stopped clients.
    barrier->setReceiver(&later);
    barrier->sendEchoRequest();
    ASSERT_TRUE(runUntil([&] { return later.events.size() >= 2; }));
    // Longer than the 400 ms of the second client and started later, so a time-out still running
    // there would fire before this one does.
    barrier->setReplyTimeout(450ms);
    hosts->answer(prompt, "never");
    barrier->sendEchoRequest();
    ASSERT_TRUE(runUntil([&] { return later.events.size() >= 4; }));
    EXPECT_EQ(later.kinds(), (std::vector<std::string>{"sent", "reply", "sent", "timeout"}));

    // Sorted because the first client's reply may come before or after the second client's
    // request. What counts is that no time-out and no unexpected reply was added.
    auto kinds = log.kinds();
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<std::string>{"reply", "sent", "sent"}));
    EXPECT_FALSE(thirdCompleted);
}

TEST_P(EchoClientTest, DeletedInsideAnEventStaysQuiet) {
    const std::string address = host(50);
    hosts->answer(address, "twice 1");
    auto client = setUpClient(address);
    log.onEvent = [&client](IcmpEchoClient&, const EchoEventLog::Event& event) {
        if (event.kind == "reply") {
            // Destroys the client while it is still delivering this event, so it must not touch
            // its own members once the receiver returns.
            client.reset();
        }
    };
    client->sendEchoRequest();
    ASSERT_TRUE(runUntil([&] { return client == nullptr; }));
    EchoEventLog later;
    log.onEvent = nullptr;
    auto barrier = setUpClient(address);
    barrier->setReceiver(&later);
    barrier->sendEchoRequest();
    // Three events are sent, reply and unexpected: once the barrier's second copy is in, the
    // deleted client's earlier one has had its time as well.
    ASSERT_TRUE(runUntil([&] { return later.events.size() >= 3; }));
    EXPECT_EQ(log.kinds(), (std::vector<std::string>{"sent", "reply"}));
}

TEST_P(EchoClientTest, UnresolvableNameFailsSetUpAtOnce) {
    IcmpEchoClient client(IcmpTestHosts::kUnresolvableName);
    client.setReceiver(&log);
    std::optional<std::string> error;
    client.setUp([&](bool success, const std::string& text) { error = success ? "" : text; });
    ASSERT_TRUE(runUntil([&] { return error.has_value(); }, 5000));
    EXPECT_NE(error->find(IcmpTestHosts::kUnresolvableName), std::string::npos) << *error;
    // The name failed before any socket was chosen, so there is no kind to report.
    EXPECT_FALSE(client.socketKind().has_value());
    EXPECT_TRUE(log.events.empty());
}

INSTANTIATE_TEST_SUITE_P(Sockets, EchoClientTest,
                         testing::Values(IcmpSocket::Kind::Datagram, IcmpSocket::Kind::Raw),
                         [](const auto& info) {
                             // Gives readable test names that end in /Datagram or /Raw instead of
                             // an index.
                             return info.param == IcmpSocket::Kind::Datagram ? "Datagram" : "Raw";
                         });

// As a user without CAP_NET_RAW, only the group range decides.
std::string probeAsNobody(const std::string& host) {
    QProcess probe;
    // Only the probe changes its user; the test stays root and can go on setting the group range.
    // Supplementary groups are cleared because the kernel checks them against the range too.
    probe.start("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                     KAVRIN_ICMP_PROBE, QString::fromStdString(host)});
    probe.waitForFinished(10000);
    return probe.readAllStandardOutput().toStdString();
}

TEST(EchoClientUnprivileged, DatagramSocketWhenTheGroupRangeAllowsElseAClearError) {
    auto* hosts = IcmpTestHosts::current();
    if (hosts == nullptr) {
        GTEST_SKIP() << "the ICMP test hosts need root";
    }
    const std::string address = IcmpTestHosts::address(60);
    hosts->answer(address, "delay 1");

    hosts->setPingGroupRange(IcmpTestHosts::kEveryGroup);
    EXPECT_EQ(probeAsNobody(address), "datagram reply\n");

    hosts->setPingGroupRange(IcmpTestHosts::kNoGroup);
    const std::string refused = probeAsNobody(address);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(refused.rfind("set-up failed: ", 0), 0u) << refused;
    // The range 1 0 is empty, since its lower end lies above its upper end; the message has to
    // show the setting that caused the refusal.
    EXPECT_NE(refused.find("net.ipv4.ping_group_range (now 1 0)"), std::string::npos) << refused;
    EXPECT_NE(refused.find("CAP_NET_RAW"), std::string::npos) << refused;
    // Just the first probe's request: the refused one sent nothing.
    EXPECT_EQ(hosts->requestsTo(address).size(), 1u);
}

} // namespace
