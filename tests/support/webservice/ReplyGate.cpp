/*
 * Holds at most one reply for each holdNext(), with one mutex guarding all the state. Waiting
 * replies compare a release counter, so a spurious wake-up does not let them go.
 */
#include "tests/support/webservice/ReplyGate.h"

void ReplyGate::holdNext() {
    std::lock_guard lock(mutex_);
    holdNext_ = true;
}

void ReplyGate::release() {
    {
        std::lock_guard lock(mutex_);
        ++releases_;
    }
    released_.notify_all();
}

int ReplyGate::held() const {
    std::lock_guard lock(mutex_);
    return held_;
}

void ReplyGate::pass() {
    std::unique_lock lock(mutex_);
    if (!holdNext_) {
        return;
    }
    holdNext_ = false;
    ++held_;
    // Only a release after this moment counts; earlier ones are already in the number.
    const unsigned long release = releases_;
    released_.wait(lock, [&] { return releases_ != release; });
    --held_;
}
