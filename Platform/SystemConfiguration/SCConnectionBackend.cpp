#include "Platform/SystemConfiguration/SCConnectionBackend.h"

#include <vector>

int SCConnectionBackend::addObserver(Observer observer) {
    MutexLock guard(mutex_);
    observers_[nextToken_] = std::move(observer);
    return nextToken_++;
}

void SCConnectionBackend::removeObserver(int token) {
    MutexLock guard(mutex_);
    observers_.erase(token);
}

void SCConnectionBackend::notify(const std::string& serviceID, SCNetworkConnectionStatus status) {
    std::vector<Observer> current;
    {
        MutexLock guard(mutex_);
        for (const auto& [token, observer] : observers_) {
            current.push_back(observer);
        }
    }
    for (const Observer& observer : current) {
        observer(serviceID, status);
    }
}
