#include "Platform/SystemConfiguration/SCError.h"
#include "Platform/SystemConfiguration/SCNetworkConnection.h"
#include "Platform/SystemConfiguration/SCSchema.h"
#include "Platform/SystemConfiguration/ScriptedConnectionBackend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Step = ScriptedConnectionBackend::Step;

struct Seen {
    std::vector<SCNetworkConnectionStatus> statuses;
    std::thread::id thread;
    nlohmann::json extended;
};

// Stops the loop at connected, disconnected or invalid, like the road does.
void record(SCNetworkConnection& connection, SCNetworkConnectionStatus status, void* info) {
    auto* seen = static_cast<Seen*>(info);
    seen->statuses.push_back(status);
    seen->thread = std::this_thread::get_id();
    seen->extended = connection.copyExtendedStatus();
    if (status != kSCNetworkConnectionConnecting && status != kSCNetworkConnectionDisconnecting) {
        RunLoop::current()->stop();
    }
}

class ConnectionTest : public testing::Test {
protected:
    std::shared_ptr<SCNetworkConnection> connect() {
        return SCNetworkConnection::createWithServiceID(system, "SERVICE", record,
                                                        SCNetworkConnectionContext{0, &seen});
    }

    std::shared_ptr<ScriptedConnectionBackend> backend =
        std::make_shared<ScriptedConnectionBackend>();
    NetworkSystem system{"", backend};
    Seen seen;
};

TEST_F(ConnectionTest, StatusChangesRunTheCallbackOnTheScheduledLoop) {
    backend->scriptStart(
        {{kSCNetworkConnectionConnecting, {}}, {kSCNetworkConnectionDisconnected, 19}});
    auto connection = connect();
    ASSERT_TRUE(connection);
    const auto loop = RunLoop::current();
    ASSERT_TRUE(connection->scheduleWithRunLoop(loop));
    EXPECT_EQ(connection->getStatus(), kSCNetworkConnectionDisconnected);
    ASSERT_TRUE(connection->start({{"Option", 1}}));
    EXPECT_EQ(loop->run(5s), RunLoop::Result::Stopped);
    ASSERT_TRUE(connection->unscheduleFromRunLoop(loop));

    EXPECT_EQ(seen.statuses,
              (std::vector<SCNetworkConnectionStatus>{kSCNetworkConnectionConnecting,
                                                      kSCNetworkConnectionDisconnected}));
    EXPECT_EQ(seen.thread, std::this_thread::get_id());
    EXPECT_EQ(seen.extended[kSCEntNetPPP][kSCPropNetPPPLastCause], 19);
    EXPECT_EQ(backend->startOptions(), (std::vector<nlohmann::json>{{{"Option", 1}}}));
}

TEST_F(ConnectionTest, ChangesQueuedBeforeUnschedulingAreDropped) {
    backend->scriptStart({{kSCNetworkConnectionConnected, {}}});
    auto connection = connect();
    const auto loop = RunLoop::current();
    ASSERT_TRUE(connection->scheduleWithRunLoop(loop));
    // Observers hear a change in the order they came, so once this one has
    // heard it the connection has queued its callback.
    std::promise<void> queued;
    backend->addObserver(
        [&](const std::string&, SCNetworkConnectionStatus) { queued.set_value(); });
    ASSERT_TRUE(connection->start(nlohmann::json::object()));
    queued.get_future().wait();
    ASSERT_TRUE(connection->unscheduleFromRunLoop(loop));
    EXPECT_EQ(loop->run(50ms), RunLoop::Result::TimedOut);
    EXPECT_TRUE(seen.statuses.empty());
}

TEST_F(ConnectionTest, ScheduleNeedsOneLoopAndUnscheduleTheSameLoop) {
    auto connection = connect();
    const auto loop = RunLoop::current();
    const auto other = std::make_shared<RunLoop>();
    ASSERT_TRUE(connection->scheduleWithRunLoop(loop));
    EXPECT_FALSE(connection->scheduleWithRunLoop(other));
    EXPECT_FALSE(connection->unscheduleFromRunLoop(other));
    EXPECT_EQ(SCError(), kSCStatusInvalidArgument);
    EXPECT_TRUE(connection->unscheduleFromRunLoop(loop));
    EXPECT_FALSE(SCNetworkConnection::createWithServiceID(system, "", record, {}));
}

// Delivers status changes from whatever thread the test calls it on.
class DeliveringBackend : public ScriptedConnectionBackend {
public:
    using SCConnectionBackend::notify;
};

void ignore(SCNetworkConnection&, SCNetworkConnectionStatus, void*) {}

TEST(ConnectionBackendTest, RemovalStopsCallsNotYetMadeAndSparesTheObserversOwnCall) {
    DeliveringBackend backend;
    std::promise<void> entered;
    std::promise<void> gate;
    const int gated = backend.addObserver(
        [&, opened = gate.get_future().share()](const std::string&, SCNetworkConnectionStatus) {
            entered.set_value();
            opened.wait();
        });
    std::atomic<int> laterCalls{0};
    const int later =
        backend.addObserver([&](const std::string&, SCNetworkConnectionStatus) { ++laterCalls; });
    std::thread deliverer([&] { backend.notify("SERVICE", kSCNetworkConnectionConnected); });
    entered.get_future().wait();
    // The delivery is under way but has not reached this observer.
    backend.removeObserver(later);
    gate.set_value();
    deliverer.join();
    EXPECT_EQ(laterCalls, 0);
    backend.removeObserver(gated);

    // An observer removing itself must not wait for its own call.
    int selfCalls = 0;
    int self = 0;
    self = backend.addObserver([&](const std::string&, SCNetworkConnectionStatus) {
        ++selfCalls;
        backend.removeObserver(self);
    });
    backend.notify("SERVICE", kSCNetworkConnectionConnected);
    backend.notify("SERVICE", kSCNetworkConnectionDisconnected);
    EXPECT_EQ(selfCalls, 1);
}

// The owner lets go of its connection while another thread delivers it a
// change, as a backend's thread does: that thread must not be the one to
// destroy the connection, nor the backend with it, from inside the delivery.
TEST(ConnectionBackendTest, ConnectionLetGoMidDeliveryDiesOnTheOwnersThread) {
    const auto owned = std::make_unique<DeliveringBackend>();
    DeliveringBackend* const backend = owned.get();
    std::promise<std::thread::id> releasedOn;
    NetworkSystem system{"", std::shared_ptr<SCConnectionBackend>(backend, [&](auto*) {
                             releasedOn.set_value(std::this_thread::get_id());
                         })};

    // Added first, so it hears the change just before the connection does.
    // A flag, not a promise: waking this thread could hold the delivering
    // thread back from entering the connection's observer.
    std::atomic<bool> delivering{false};
    const auto loop = std::make_shared<RunLoop>();
    backend->addObserver([&](const std::string&, SCNetworkConnectionStatus) { delivering = true; });
    auto connection = SCNetworkConnection::createWithServiceID(system, "SERVICE", ignore, {});
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->scheduleWithRunLoop(loop));
    system.backend.reset();

    // The loop destroys a finished work item with its lock held, so while
    // this one's destruction waits at the gate, a delivery posting to the
    // loop waits inside the connection's observer.
    std::promise<void> loopHeld;
    std::promise<void> gate;
    loop->perform(
        [held = std::shared_ptr<void>(nullptr, [&, opened = gate.get_future().share()](void*) {
             loopHeld.set_value();
             opened.wait();
         })] {});
    std::thread looper([&] { loop->run(std::chrono::minutes(5)); });
    loopHeld.get_future().wait();

    std::thread deliverer([&] { backend->notify("SERVICE", kSCNetworkConnectionConnected); });
    while (!delivering) {
        std::this_thread::yield();
    }

    // Opens the gate once the owner's reference is gone, whether or not
    // letting go of it destroyed the connection.
    const std::weak_ptr<SCNetworkConnection> watched = connection;
    std::atomic<long> ownerCounted{0};
    std::thread opener([&] {
        long counted = 0;
        while ((counted = ownerCounted.load()) == 0 || watched.use_count() >= counted) {
            std::this_thread::yield();
        }
        gate.set_value();
    });
    ownerCounted = connection.use_count();
    connection.reset();
    EXPECT_EQ(releasedOn.get_future().get(), std::this_thread::get_id());

    opener.join();
    deliverer.join();
    loop->stop();
    looper.join();
}

TEST(RunLoopTest, WorkFromOtherThreadsRunsOnTheOwnerUntilStopped) {
    const auto loop = RunLoop::current();
    std::vector<std::thread::id> ranOn;
    std::thread poster([&] {
        loop->perform([&] { ranOn.push_back(std::this_thread::get_id()); });
        loop->perform([&] { loop->stop(); });
    });
    EXPECT_EQ(loop->run(5s), RunLoop::Result::Stopped);
    poster.join();
    EXPECT_EQ(ranOn, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(loop->run(20ms), RunLoop::Result::TimedOut);
}

} // namespace
