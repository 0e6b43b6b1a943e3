#pragma once

#include "Platform/SystemConfiguration/SCNetworkService.h"
#include "Platform/SystemConfiguration/SCPreferences.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A network set of the preferences: the services that are in use together.
class SCNetworkSet {
public:
    // The current set; none (kSCStatusNoKey) when the preferences name none.
    static std::optional<SCNetworkSet> copyCurrent(std::shared_ptr<SCPreferences> preferences);

    std::vector<SCNetworkService> copyServices() const;
    // Fails with kSCStatusKeyExists when the service is in the set already.
    bool addService(const SCNetworkService& service);

private:
    SCNetworkSet(std::shared_ptr<SCPreferences> preferences, std::string setID);

    std::shared_ptr<SCPreferences> preferences_;
    std::string setID_;
};
