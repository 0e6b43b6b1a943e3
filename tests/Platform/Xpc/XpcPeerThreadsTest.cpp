// The threads that run the helper's peers: a thread whose peer ended takes
// the next one, a busy thread is never handed another, and no more than a
// few threads wait, none beyond the pool.
#include "Platform/Xpc/XpcPeerThreads.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::size_t threadCount() {
    const std::filesystem::path tasks = "/proc/self/task";
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(tasks),
                                                  std::filesystem::directory_iterator()));
}

// Waits (at most 10 s) until the process has `count` threads.
bool threadCountReaches(std::size_t count) {
    const auto bound = std::chrono::steady_clock::now() + 10s;
    while (threadCount() != count && std::chrono::steady_clock::now() < bound) {
        std::this_thread::sleep_for(1ms);
    }
    return threadCount() == count;
}

// Runs a job and waits for it to end; answers the kernel id of its thread.
pid_t runToEnd(XpcPeerThreads& threads) {
    std::promise<pid_t> ran;
    auto tid = ran.get_future();
    threads.run([&ran] { ran.set_value(gettid()); });
    return tid.get();
}

TEST(XpcPeerThreadsTest, AThreadWhoseJobEndedTakesALaterOne) {
    XpcPeerThreads threads;
    std::set<pid_t> seen;
    bool reused = false;
    for (int i = 0; i < 1000 && !reused; ++i) {
        reused = !seen.insert(runToEnd(threads)).second;
    }
    EXPECT_TRUE(reused);
}

TEST(XpcPeerThreadsTest, ABusyThreadIsNeverHandedAnotherJob) {
    XpcPeerThreads threads;
    for (int i = 0; i < 3; ++i) {
        runToEnd(threads); // leaves threads waiting
    }
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<std::future<void>> started;
    std::vector<std::promise<void>> starts(XpcPeerThreads::kKeptThreads + 2);
    for (auto& start : starts) {
        started.push_back(start.get_future());
        threads.run([&start, released] {
            start.set_value();
            released.wait();
        });
    }
    // Every job runs while all the others are still held.
    for (auto& start : started) {
        EXPECT_EQ(start.wait_for(10s), std::future_status::ready);
    }
    release.set_value();
}

TEST(XpcPeerThreadsTest, AtMostTheKeptNumberWaitAndTheyEndWithThePool) {
    ASSERT_TRUE(threadCountReaches(1)); // the pools of earlier tests have ended
    const std::size_t before = 1;
    {
        XpcPeerThreads threads;
        constexpr std::size_t kJobs = XpcPeerThreads::kKeptThreads + 6;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<std::size_t> running = 0;
        for (std::size_t i = 0; i < kJobs; ++i) {
            threads.run([&running, released] {
                ++running;
                released.wait();
            });
        }
        ASSERT_TRUE(threadCountReaches(before + kJobs));
        release.set_value();
        EXPECT_TRUE(threadCountReaches(before + XpcPeerThreads::kKeptThreads));
        EXPECT_EQ(running, kJobs);
    }
    EXPECT_TRUE(threadCountReaches(before));
}

} // namespace
