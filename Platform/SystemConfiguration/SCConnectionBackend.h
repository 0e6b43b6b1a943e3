#pragma once

#include "Platform/SystemConfiguration/SCNetworkConnectionStatus.h"
#include "Platform/Threading/Mutex.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>

// What carries out the network configuration: makes committed preferences
// active and starts and stops the connections of their services. Status
// changes are reported to observers from whatever thread the backend uses.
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

    int addObserver(Observer observer);
    void removeObserver(int token);

protected:
    void notify(const std::string& serviceID, SCNetworkConnectionStatus status) EXCLUDES(mutex_);

private:
    Mutex mutex_;
    std::map<int, Observer> observers_ GUARDED_BY(mutex_);
    int nextToken_ GUARDED_BY(mutex_) = 1;
};
