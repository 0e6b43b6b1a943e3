#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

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
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> work_;
    bool stopped_ = false;
};
