/*
 * Describes an interface as a list of layer types and reaches its settings in the preferences
 * document. Interfaces built by ipv4() and createWithInterface() have no service behind them,
 * while bound() adds the session and service ID that serviceEntry() needs. The plain configuration
 * calls are the extended ones with the interface's own type as the entity. Writes change the
 * session's copy and reach the store only when it is committed.
 */
#include "Platform/SystemConfiguration/SCNetworkInterface.h"

#include "Platform/SystemConfiguration/SCError.h"
#include "Platform/SystemConfiguration/SCPreferencesDocument.h"
#include "Platform/SystemConfiguration/SCSchema.h"

SCNetworkInterface::SCNetworkInterface(std::vector<std::string> layers)
    : layers_(std::move(layers)) {}

SCNetworkInterface SCNetworkInterface::ipv4() {
    return SCNetworkInterface({kSCNetworkInterfaceTypeIPv4});
}

std::optional<SCNetworkInterface>
SCNetworkInterface::createWithInterface(const SCNetworkInterface& base, const std::string& type) {
    // Adding L2TP to {IPv4} gives {IPv4, L2TP}, and PPP on that gives {IPv4, L2TP, PPP}. PPP
    // directly on IPv4 passes neither test.
    const bool l2tpOnIPv4 =
        type == kSCNetworkInterfaceTypeL2TP && base.type() == kSCNetworkInterfaceTypeIPv4;
    const bool pppOnL2TP =
        type == kSCNetworkInterfaceTypePPP && base.type() == kSCNetworkInterfaceTypeL2TP;
    if (!l2tpOnIPv4 && !pppOnL2TP) {
        setSCError(kSCStatusInvalidArgument);
        return std::nullopt;
    }
    // Only the layers are taken over, so the result is unbound even when the base is bound.
    std::vector<std::string> layers = base.layers_;
    layers.push_back(type);
    return SCNetworkInterface(std::move(layers));
}

// The layers must not be empty, as type() takes the last one.
SCNetworkInterface SCNetworkInterface::bound(std::shared_ptr<SCPreferences> preferences,
                                             std::string serviceID,
                                             std::vector<std::string> layers) {
    SCNetworkInterface interface(std::move(layers));
    interface.preferences_ = std::move(preferences);
    interface.serviceID_ = std::move(serviceID);
    return interface;
}

nlohmann::json* SCNetworkInterface::serviceEntry() const {
    nlohmann::json* entry =
        preferences_ ? SCPreferencesDocument::service(*preferences_, serviceID_) : nullptr;
    if (!entry) {
        setSCError(preferences_ ? kSCStatusNoKey : kSCStatusInvalidArgument);
    }
    return entry;
}

std::optional<nlohmann::json> SCNetworkInterface::configuration() const {
    return extendedConfiguration(type());
}

bool SCNetworkInterface::setConfiguration(const nlohmann::json& configuration) {
    return setExtendedConfiguration(type(), configuration);
}

std::optional<nlohmann::json>
SCNetworkInterface::extendedConfiguration(const std::string& entity) const {
    const nlohmann::json* entry = serviceEntry();
    // A missing entity gives no value and sets no error; a missing service sets one in
    // serviceEntry().
    if (!entry || !entry->contains(entity)) {
        return std::nullopt;
    }
    return (*entry)[entity];
}

bool SCNetworkInterface::setExtendedConfiguration(const std::string& entity,
                                                  const nlohmann::json& configuration) {
    nlohmann::json* entry = serviceEntry();
    if (!entry) {
        return false;
    }
    // The Interface entity records the layering itself, so it cannot be replaced as if it were a
    // configuration.
    if (entity == kSCEntNetInterface || !configuration.is_object()) {
        setSCError(kSCStatusInvalidArgument);
        return false;
    }
    (*entry)[entity] = configuration;
    return true;
}
