// scripts/check-locks expects clang to refuse this file: each function breaks
// a lock rule that the analysis must catch.
#include "Platform/Threading/Mutex.h"

class Counter {
public:
    int unguardedRead() const { return value_; }
    void callWithoutLock() { incrementLocked(); }

private:
    void incrementLocked() REQUIRES(mutex_) { ++value_; }

    mutable Mutex mutex_;
    int value_ GUARDED_BY(mutex_) = 0;
};

int useCounter() {
    Counter counter;
    counter.callWithoutLock();
    return counter.unguardedRead();
}
