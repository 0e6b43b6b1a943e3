#pragma once

#include "Platform/Threading/ConditionVariable.h"
#include "Platform/Threading/Mutex.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

// The event loop of one thread: work posted from any thread runs on the
// owner's thread while it runs the loop, until stop() or a time bound.
class RunLoop {
public:
    // The calling thread's loop, made on first use.
    static std::shared_ptr<RunLoop> current();

    void perform(std::function<void()> work);
    enum class Result { Stopped, TimedOut };
    // Runs posted work until stop() is called, or until `bound` has passed.
    Result run(std::chrono::steady_clock::duration bound);
    void stop();

private:
    Mutex mutex_;
    ConditionVariable changed_;
    std::deque<std::function<void()>> work_ GUARDED_BY(mutex_);
    bool stopped_ GUARDED_BY(mutex_) = false;
};
