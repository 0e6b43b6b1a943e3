/*
 * Reads and writes one entity of a service, looking the service up in the session's document on
 * each call, so that a removal in between is noticed.
 */
#include "Platform/SystemConfiguration/SCNetworkProtocol.h"

#include "Platform/SystemConfiguration/SCError.h"
#include "Platform/SystemConfiguration/SCPreferencesDocument.h"

SCNetworkProtocol::SCNetworkProtocol(std::shared_ptr<SCPreferences> preferences,
                                     std::string serviceID, std::string type)
    : preferences_(std::move(preferences)), serviceID_(std::move(serviceID)),
      type_(std::move(type)) {}

std::optional<nlohmann::json> SCNetworkProtocol::configuration() const {
    const nlohmann::json* entry = SCPreferencesDocument::service(*preferences_, serviceID_);
    // A missing service and a missing entity look the same to the caller: no value, and no error
    // set here.
    if (!entry || !entry->contains(type_)) {
        return std::nullopt;
    }
    return (*entry)[type_];
}

bool SCNetworkProtocol::setConfiguration(const nlohmann::json& configuration) {
    nlohmann::json* entry = SCPreferencesDocument::service(*preferences_, serviceID_);
    if (!entry) {
        setSCError(kSCStatusNoKey);
        return false;
    }
    // The object replaces the whole entity; keys it leaves out are lost, not merged.
    if (!configuration.is_object()) {
        setSCError(kSCStatusInvalidArgument);
        return false;
    }
    (*entry)[type_] = configuration;
    return true;
}
