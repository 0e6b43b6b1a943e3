#pragma once

#include "Platform/SystemConfiguration/SCNetworkInterface.h"
#include "Platform/SystemConfiguration/SCNetworkProtocol.h"
#include "Platform/SystemConfiguration/SCPreferences.h"

#include <memory>
#include <optional>
#include <string>

// A network service of the preferences: a name, an identifier given at
// creation, an enabled flag, its interface and its protocols. Failures set
// SCError().
class SCNetworkService {
public:
    // A new service with a new identifier on `interface`, which must be a
    // PPP interface over L2TP; it belongs to no set yet.
    static std::optional<SCNetworkService> create(std::shared_ptr<SCPreferences> preferences,
                                                  const SCNetworkInterface& interface);
    SCNetworkService(std::shared_ptr<SCPreferences> preferences, std::string serviceID);

    const std::string& serviceID() const { return serviceID_; }
    std::optional<std::string> getName() const;
    bool setName(const std::string& name);
    bool getEnabled() const;
    bool setEnabled(bool enabled);
    std::optional<SCNetworkInterface> getInterface() const;
    // Adds what the interface needs and is missing: its own configuration,
    // and the IPv4 and DNS protocols.
    bool establishDefaultConfiguration();
    std::optional<SCNetworkProtocol> copyProtocol(const std::string& type) const;
    // Removes the service from the preferences and from every set.
    bool remove();

private:
    nlohmann::json* entry() const;

    std::shared_ptr<SCPreferences> preferences_;
    std::string serviceID_;
};
