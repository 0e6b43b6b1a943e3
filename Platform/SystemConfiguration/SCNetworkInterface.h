#pragma once

#include "Platform/SystemConfiguration/SCPreferences.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A network interface, possibly layered on others (IPv4 → L2TP → PPP). An
// interface taken from a service is bound to it: its configuration is the
// service's entity of the interface's type, and its extended configurations
// are the service's other entities. Unbound interfaces only describe a
// layering. Failures set SCError().
class SCNetworkInterface {
public:
    // The IPv4 network layer that tunnels are built on.
    static SCNetworkInterface ipv4();
    // `type` layered on `base`; only L2TP on IPv4 and PPP on L2TP exist.
    static std::optional<SCNetworkInterface> createWithInterface(const SCNetworkInterface& base,
                                                                 const std::string& type);
    // The interface of a service, bound to it.
    static SCNetworkInterface bound(std::shared_ptr<SCPreferences> preferences,
                                    std::string serviceID, std::vector<std::string> layers);

    const std::string& type() const { return layers_.back(); }
    // Types from the bottom up, ending with this interface's own.
    const std::vector<std::string>& layers() const { return layers_; }

    std::optional<nlohmann::json> configuration() const;
    bool setConfiguration(const nlohmann::json& configuration);
    std::optional<nlohmann::json> extendedConfiguration(const std::string& entity) const;
    bool setExtendedConfiguration(const std::string& entity, const nlohmann::json& configuration);

private:
    explicit SCNetworkInterface(std::vector<std::string> layers);
    // The bound service's dictionary, null when unbound or removed.
    nlohmann::json* serviceEntry() const;

    std::vector<std::string> layers_;
    std::shared_ptr<SCPreferences> preferences_;
    std::string serviceID_;
};
