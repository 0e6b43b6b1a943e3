#pragma once

#include "Platform/Threading/ConditionVariable.h"
#include "Platform/Threading/Mutex.h"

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
    // true. May be called again after a refused start. When no thread can be
    // started, runs the body here, cancelled, and stays not started.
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
    // Its condition is read and written under mutex_.
    struct ConditionLock {
        int condition = kStartCondition;
    };

    void run(std::shared_ptr<ConditionLock> lock) EXCLUDES(mutex_);

    const Block block_;
    const BeforeStartBlock beforeStartBlock_;
    mutable Mutex mutex_;
    ConditionVariable changed_;
    std::shared_ptr<ConditionLock> lock_ GUARDED_BY(mutex_);
    bool started_ GUARDED_BY(mutex_) = false;
    bool cancelled_ GUARDED_BY(mutex_) = false;
    bool success_ GUARDED_BY(mutex_) = false;
    // Started under mutex_ by the one start that proceeds; joined once.
    std::thread thread_;
    std::once_flag joined_;
};
