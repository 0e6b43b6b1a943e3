/*
 * Runs a body on its own thread after a before-start step on the caller's thread. The flags and
 * the condition are guarded by one mutex, and one condition variable announces both cancellation
 * and the end of the body. A started worker has to be cancelled before it is joined if its body
 * waits for cancellation, as the destructor does.
 */
#include "Helper/Utils/ClientThread.h"

#include "Platform/Log/Log.h"

#include <system_error>

ClientThread::ClientThread(Block block, BeforeStartBlock beforeStartBlock)
    : block_(std::move(block)), beforeStartBlock_(std::move(beforeStartBlock)),
      lock_(std::make_shared<ConditionLock>()) {}

ClientThread::~ClientThread() {
    if (!isStarted()) {
        return;
    }
    // A body waits for cancellation, so a worker dropped while running would
    // otherwise never end; cancelling runs its teardown.
    cancel();
    join();
}

void ClientThread::start() {
    if (isStarted()) {
        return;
    }
    // Runs without the mutex, so the step can take its time while other threads still query or
    // cancel this object.
    const bool proceed = beforeStartBlock_ ? beforeStartBlock_() : true;
    MutexLock guard(mutex_);
    lock_ = std::make_shared<ConditionLock>();
    if (!proceed) {
        return;
    }
    try {
        thread_ = std::thread(&ClientThread::run, this, lock_);
        started_ = true;
        return;
    } catch (const std::system_error& error) {
        Log::notice("Failed to start the connection's thread: %s", error.what());
        cancelled_ = true;
    }
    // The body may call isCancelled or waitUntilCancelled, which take the same mutex; holding it
    // here would deadlock.
    guard.unlock();
    // What the before-start step brought up has nothing to hold it: the body,
    // already cancelled, tears it down here.
    block_(*this);
}

void ClientThread::run(std::shared_ptr<ConditionLock> lock) {
    const bool result = block_(*this);
    MutexLock guard(mutex_);
    success_ = result;
    lock->condition = kStopCondition;
    changed_.notifyAll();
}

void ClientThread::cancel() {
    MutexLock guard(mutex_);
    cancelled_ = true;
    changed_.notifyAll();
}

bool ClientThread::isCancelled() const {
    MutexLock guard(mutex_);
    return cancelled_;
}

void ClientThread::waitUntilCancelled() {
    MutexLock guard(mutex_);
    changed_.wait(guard, [this]() REQUIRES(mutex_) { return cancelled_; });
}

void ClientThread::join() {
    std::shared_ptr<ConditionLock> lock;
    {
        MutexLock guard(mutex_);
        if (!started_) {
            return;
        }
        lock = lock_;
        changed_.wait(guard, [&]() REQUIRES(mutex_) { return lock->condition == kStopCondition; });
    }
    // Several callers can get past the wait together, but a std::thread may be joined only once;
    // the others block here until that join is done.
    std::call_once(joined_, [this] { thread_.join(); });
}

bool ClientThread::isStarted() const {
    MutexLock guard(mutex_);
    return started_;
}

bool ClientThread::success() const {
    MutexLock guard(mutex_);
    return success_;
}

int ClientThread::lockCondition() const {
    MutexLock guard(mutex_);
    return lock_->condition;
}
