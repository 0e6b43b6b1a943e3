/*
 * Runs posted work in order on the thread that calls run(); one mutex guards the queue and the
 * stop flag.
 */
#include "Platform/SystemConfiguration/RunLoop.h"

std::shared_ptr<RunLoop> RunLoop::current() {
    thread_local const std::shared_ptr<RunLoop> loop = std::make_shared<RunLoop>();
    return loop;
}

void RunLoop::perform(std::function<void()> work) {
    {
        MutexLock guard(mutex_);
        work_.push_back(std::move(work));
    }
    changed_.notifyAll();
}

RunLoop::Result RunLoop::run(std::chrono::steady_clock::duration bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    MutexLock guard(mutex_);
    // A stop() made before run() is forgotten here.
    stopped_ = false;
    while (!stopped_) {
        if (work_.empty()) {
            // The deadline counts only while the queue is empty, so steady work can outlast the
            // bound.
            if (!changed_.waitUntil(guard, deadline, [this]() REQUIRES(mutex_) {
                    return stopped_ || !work_.empty();
                })) {
                return Result::TimedOut;
            }
            continue;
        }
        std::function<void()> next = std::move(work_.front());
        work_.pop_front();
        // Unlocked, so that the work may itself call perform() or stop().
        guard.unlock();
        next();
        guard.lock();
    }
    stopped_ = false;
    return Result::Stopped;
}

void RunLoop::stop() {
    {
        MutexLock guard(mutex_);
        stopped_ = true;
    }
    changed_.notifyAll();
}
