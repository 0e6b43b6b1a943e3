#pragma once

#include "Platform/Threading/Mutex.h"

#include <chrono>
#include <condition_variable>

// Waits for a state guarded by the mutex of a MutexLock. `ready` is evaluated
// with the mutex held, so it is annotated as requiring that mutex
// (`[this]() REQUIRES(mutex_) { ... }`). Notify after changing that state
// under the mutex.
class ConditionVariable {
public:
    void notifyAll() { changed_.notify_all(); }
    void notifyOne() { changed_.notify_one(); }

    template <typename Ready> void wait(MutexLock& lock, Ready ready) {
        changed_.wait(lock.lock_, ready);
    }
    // False when `ready` still fails at the end of `limit`.
    template <typename Rep, typename Period, typename Ready>
    bool waitFor(MutexLock& lock, std::chrono::duration<Rep, Period> limit, Ready ready) {
        return changed_.wait_for(lock.lock_, limit, ready);
    }
    template <typename Clock, typename Duration, typename Ready>
    bool waitUntil(MutexLock& lock, std::chrono::time_point<Clock, Duration> deadline,
                   Ready ready) {
        return changed_.wait_until(lock.lock_, deadline, ready);
    }

private:
    std::condition_variable changed_;
};
