#pragma once

#include "Platform/SystemConfiguration/SCNetworkConnectionStatus.h"
#include "Platform/Threading/ConditionVariable.h"
#include "Platform/Threading/Mutex.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <thread>

// What carries out the network configuration: makes committed preferences
// active and starts and stops the connections of their services. Status
// changes are reported to observers from whatever thread the backend uses.
// Once removeObserver() returns, the observer is neither called again nor
// still running on another thread, so it may point at its owner without
// sharing in its ownership.
class SCConnectionBackend {
public:
    using Observer = std::function<void(const std::string& serviceID, SCNetworkConnectionStatus)>;

    virtual ~SCConnectionBackend() = default;

    // `preferences` is the committed preferences document.
    virtual bool apply(const nlohmann::json& preferences, std::string& error) = 0;
    virtual SCNetworkConnectionStatus status(const std::string& serviceID) = 0;
    // The detail of the connection's state, null when there is none; a PPP
    // entity carries the last cause once a connection has ended.
    virtual nlohmann::json extendedStatus(const std::string& serviceID) = 0;
    virtual bool start(const std::string& serviceID, const nlohmann::json& userOptions,
                       std::string& error) = 0;
    virtual bool stop(const std::string& serviceID, std::string& error) = 0;

    int addObserver(Observer observer) EXCLUDES(mutex_);
    // Waits for calls of the observer running on other threads; called from
    // within the observer, it does not wait for that call.
    void removeObserver(int token) EXCLUDES(mutex_);

protected:
    // Calls the observers in the order they were added.
    void notify(const std::string& serviceID, SCNetworkConnectionStatus status) EXCLUDES(mutex_);

private:
    Mutex mutex_;
    ConditionVariable callEnded_;
    std::map<int, Observer> observers_ GUARDED_BY(mutex_);
    // The observer calls under way: token and calling thread.
    std::multimap<int, std::thread::id> calls_ GUARDED_BY(mutex_);
    int nextToken_ GUARDED_BY(mutex_) = 1;
};
