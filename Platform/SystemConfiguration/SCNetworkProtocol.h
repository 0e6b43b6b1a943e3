#pragma once

#include "Platform/SystemConfiguration/SCPreferences.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

// A protocol (IPv4, DNS) of a service: the service's entity of that name.
class SCNetworkProtocol {
public:
    SCNetworkProtocol(std::shared_ptr<SCPreferences> preferences, std::string serviceID,
                      std::string type);
    std::optional<nlohmann::json> configuration() const;
    bool setConfiguration(const nlohmann::json& configuration);

private:
    std::shared_ptr<SCPreferences> preferences_;
    std::string serviceID_;
    std::string type_;
};
