#include "Platform/SystemConfiguration/SCError.h"
#include "Platform/SystemConfiguration/SCNetworkConnection.h"
#include "Platform/SystemConfiguration/SCSchema.h"
#include "Platform/SystemConfiguration/ScriptedConnectionBackend.h"

#include <gtest/gtest.h>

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
