#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The worker of one live connection. The before-start step brings the tunnel
// up on the caller's thread; the body runs on a thread of its own, waits to be
// cancelled and then tears the tunnel down.
class ClientThread {
public:
    using Block = std::function<bool(ClientThread&)>;
    using BeforeStartBlock = std::function<bool()>;
    static constexpr int kStartCondition = 0;
    static constexpr int kStopCondition = 1;

    ClientThread(Block block, BeforeStartBlock beforeStartBlock);
    ~ClientThread();
    ClientThread(const ClientThread&) = delete;
    ClientThread& operator=(const ClientThread&) = delete;

    // Runs the before-start step here; starts the thread only if it answered
    // true. May be called again after a refused start.
    void start();
    void cancel();
    bool isCancelled() const;
    // Blocks without waking until cancel().
    void waitUntilCancelled();
    // Returns once the body has finished; at once if it has, or if the thread
    // was never started.
    void join();
    bool isStarted() const;
    bool success() const;
    // The condition of the lock made by the last start (kStartCondition or
    // kStopCondition).
    int lockCondition() const;

private:
    // Made anew by every start: tells whether that start's body has finished.
    struct ConditionLock {
        int condition = kStartCondition;
    };

    void run(std::shared_ptr<ConditionLock> lock);

    const Block block_;
    const BeforeStartBlock beforeStartBlock_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::shared_ptr<ConditionLock> lock_;
    bool started_ = false;
    bool cancelled_ = false;
    bool success_ = false;
    std::thread thread_;
    std::once_flag joined_;
};
