#include "Platform/SystemConfiguration/SCConnectionBackend.h"

#include <algorithm>

int SCConnectionBackend::addObserver(Observer observer) {
    MutexLock guard(mutex_);
    observers_[nextToken_] = std::move(observer);
    return nextToken_++;
}

void SCConnectionBackend::removeObserver(int token) {
    const std::thread::id self = std::this_thread::get_id();
    MutexLock guard(mutex_);
    observers_.erase(token);
    // A call on this very thread is the caller's own: waiting for it would
    // never end.
    callEnded_.wait(guard, [this, token, self]() REQUIRES(mutex_) {
        const auto [first, last] = calls_.equal_range(token);
        return std::all_of(first, last, [self](const auto& call) { return call.second == self; });
    });
}

void SCConnectionBackend::notify(const std::string& serviceID, SCNetworkConnectionStatus status) {
    const std::thread::id self = std::this_thread::get_id();
    MutexLock guard(mutex_);
    // Observers added from here on hear the next change, not this one.
    const int lastToken = nextToken_ - 1;
    // Looked up afresh for each observer, so that one removed meanwhile is
    // not called.
    for (int token = 0;;) {
        const auto next = observers_.upper_bound(token);
        if (next == observers_.end() || next->first > lastToken) {
            return;
        }
        token = next->first;
        // A copy: removal may erase the stored one while it runs.
        const Observer observer = next->second;
        const auto call = calls_.emplace(token, self);
        guard.unlock();
        observer(serviceID, status);
        guard.lock();
        calls_.erase(call);
        callEnded_.notifyAll();
    }
}
