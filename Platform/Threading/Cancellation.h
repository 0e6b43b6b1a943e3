#pragma once

#include "Platform/Threading/ConditionVariable.h"
#include "Platform/Threading/Mutex.h"

#include <chrono>
#include <functional>
#include <map>

// A flag that, once raised, ends every wait that watches it: sleeps taken
// through it return early, and registered wake-ups run. Raised from any thread.
class Cancellation {
public:
    using Wake = std::function<void()>;

    // Ends a registration when it goes. Its wake-up never runs after that.
    class Registration {
    public:
        Registration(Cancellation& owner, int id) : owner_(&owner), id_(id) {}
        ~Registration() {
            if (owner_ != nullptr) {
                owner_->forget(id_);
            }
        }
        Registration(Registration&& other) noexcept : owner_(other.owner_), id_(other.id_) {
            other.owner_ = nullptr;
        }
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        Registration& operator=(Registration&&) = delete;

    private:
        Cancellation* owner_;
        int id_;
    };

    void cancel() EXCLUDES(mutex_) {
        MutexLock guard(mutex_);
        if (cancelled_) {
            return;
        }
        cancelled_ = true;
        // Under the lock, so a wake-up never runs on what its registration
        // guarded once that registration has gone. Wake-ups must not block.
        for (const auto& [id, wake] : wakes_) {
            wake();
        }
        changed_.notifyAll();
    }

    bool isCancelled() const EXCLUDES(mutex_) {
        MutexLock guard(mutex_);
        return cancelled_;
    }

    // Waits `duration`, less when cancelled; false when cancelled.
    bool sleepFor(std::chrono::milliseconds duration) EXCLUDES(mutex_) {
        MutexLock guard(mutex_);
        return !changed_.waitFor(guard, duration, [this]() REQUIRES(mutex_) { return cancelled_; });
    }

    // `wake` runs once on cancel() while the registration lives, at once when
    // cancelled already.
    [[nodiscard]] Registration onCancel(Wake wake) EXCLUDES(mutex_) {
        MutexLock guard(mutex_);
        if (cancelled_) {
            wake();
        }
        const int id = nextId_++;
        wakes_.emplace(id, std::move(wake));
        return Registration(*this, id);
    }

private:
    void forget(int id) EXCLUDES(mutex_) {
        MutexLock guard(mutex_);
        wakes_.erase(id);
    }

    mutable Mutex mutex_;
    ConditionVariable changed_;
    bool cancelled_ GUARDED_BY(mutex_) = false;
    std::map<int, Wake> wakes_ GUARDED_BY(mutex_);
    int nextId_ GUARDED_BY(mutex_) = 0;
};
