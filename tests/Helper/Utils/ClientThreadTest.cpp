/*
 * Checks the life cycle of ClientThread: an optional step before the start, a body on its own
 * thread, then cancel, join and the body's result. Most bodies block in waitUntilCancelled, so a
 * lost cancel shows up as a test that hangs in join or in the destructor rather than as a failed
 * expectation. State shared with a body is atomic, passed through a promise, or read after join.
 */
#include "Helper/Utils/ClientThread.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(ClientThreadTest, RefusedStartLeavesItUnstartedAndMayBeRepeated) {
    int steps = 0;
    std::atomic<bool> bodyRan = false;
    ClientThread worker(
        [&](ClientThread& self) {
            bodyRan = true;
            self.waitUntilCancelled();
            // Refuses the first start (steps becomes 1) and allows the second (steps becomes 2).
            return true;
        },
        [&] { return ++steps == 2; });

    worker.start();
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(worker.isStarted());
    EXPECT_FALSE(worker.success());
    EXPECT_EQ(worker.lockCondition(), ClientThread::kStartCondition);
    worker.join(); // a worker that never started has nothing to wait for

    worker.start();
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(worker.isStarted());
    // The body returns only once cancelled, so a join without this would block.
    worker.cancel();
    worker.join();
    EXPECT_TRUE(bodyRan);
    EXPECT_TRUE(worker.success());
    EXPECT_EQ(worker.lockCondition(), ClientThread::kStopCondition);
}

TEST(ClientThreadTest, BeforeStartStepRunsOnTheCallersThread) {
    std::thread::id stepThread;
    std::promise<std::thread::id> bodyThread;
    ClientThread worker(
        [&](ClientThread&) {
            bodyThread.set_value(std::this_thread::get_id());
            return true;
        },
        [&] {
            stepThread = std::this_thread::get_id();
            return true;
        });
    worker.start();
    // Needs no lock: the step ran inside start, on this same thread.
    EXPECT_EQ(stepThread, std::this_thread::get_id());
    // get() blocks until the body has stored its id, however late the thread is scheduled.
    EXPECT_NE(bodyThread.get_future().get(), std::this_thread::get_id());
    worker.join();
}

TEST(ClientThreadTest, JoinWaitsForTheBodysResultAndThenReturnsAtOnce) {
    ClientThread worker(
        [](ClientThread& self) {
            self.waitUntilCancelled();
            // A teardown that takes a while: join must not pass before it ends.
            std::this_thread::sleep_for(50ms);
            return true;
        },
        {});
    worker.start();
    // May come before the body reaches its wait; the wait must then return at once.
    worker.cancel();
    worker.join();
    EXPECT_TRUE(worker.success());
    EXPECT_EQ(worker.lockCondition(), ClientThread::kStopCondition);
    worker.join();
    EXPECT_TRUE(worker.success());
}

TEST(ClientThreadTest, CancelWakesABodyWaitingForIt) {
    std::promise<void> waiting;
    ClientThread worker(
        [&](ClientThread& self) {
            waiting.set_value();
            self.waitUntilCancelled();
            // The body's return value becomes success(), so this carries the flag as seen inside
            // the body to the check after join.
            return self.isCancelled();
        },
        {});
    worker.start();
    waiting.get_future().wait();
    EXPECT_FALSE(worker.isCancelled());
    worker.cancel();
    worker.join();
    EXPECT_TRUE(worker.success());
}

TEST(ClientThreadTest, CancelBeforeStartIsNotLost) {
    ClientThread worker(
        [](ClientThread& self) {
            self.waitUntilCancelled();
            return true;
        },
        {});
    // The request must survive start; if start cleared it, the body would wait forever and join
    // with it.
    worker.cancel();
    worker.start();
    worker.join();
    EXPECT_TRUE(worker.success());
}

TEST(ClientThreadTest, DroppingARunningWorkerRunsItsTeardown) {
    std::atomic<bool> tornDown = false;
    {
        ClientThread worker(
            [&](ClientThread& self) {
                self.waitUntilCancelled();
                tornDown = true;
                return true;
            },
            {});
        worker.start();
    }
    // Holds only if the destructor both cancels the body and waits for it to finish.
    EXPECT_TRUE(tornDown);
}

} // namespace
