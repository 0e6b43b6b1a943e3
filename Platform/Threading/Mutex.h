#pragma once

#include "Platform/Threading/ThreadSafety.h"

#include <mutex>

// std::mutex as a capability the analysis knows; libstdc++'s is not annotated.
class CAPABILITY("mutex") Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }

private:
    friend class MutexLock;
    std::mutex mutex_;
};

// Holds a mutex for its scope; may let go of it and take it again within.
class SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : lock_(mutex.mutex_) {}
    ~MutexLock() RELEASE() {}
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    void lock() ACQUIRE() { lock_.lock(); }
    void unlock() RELEASE() { lock_.unlock(); }
    // Leaves the mutex taken for the rest of the process: nothing may take
    // it again, and this scope no longer counts as holding it.
    void holdUntilExit() RELEASE() { lock_.release(); }

private:
    friend class ConditionVariable;
    std::unique_lock<std::mutex> lock_;
};
