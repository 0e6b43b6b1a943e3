/*
 * Creates, edits and removes services in the session's preferences document. A service object
 * holds just the session and an identifier, and entry() finds the dictionary anew for each
 * operation, so several objects for one service see the same data. A new service is usually given
 * its default configuration before its protocols are asked for, since copyProtocol() finds only
 * entities that exist. Nothing here commits; that is left to the session's owner.
 */
#include "Platform/SystemConfiguration/SCNetworkService.h"

#include "Platform/SystemConfiguration/SCError.h"
#include "Platform/SystemConfiguration/SCIdentifiers.h"
#include "Platform/SystemConfiguration/SCPreferencesDocument.h"
#include "Platform/SystemConfiguration/SCSchema.h"

#include <algorithm>

namespace {

// The interface entity of a PPP-over-L2TP service.
nlohmann::json interfaceEntity(const SCNetworkInterface& interface) {
    // The subtype is the layer just below the top: for {IPv4, L2TP, PPP} the size is 3, so index 1
    // gives L2TP. IPv4 is not stored, and getInterface() puts it back.
    return {{kSCPropNetInterfaceType, interface.type()},
            {kSCPropNetInterfaceSubType, interface.layers().at(interface.layers().size() - 2)}};
}

} // namespace

SCNetworkService::SCNetworkService(std::shared_ptr<SCPreferences> preferences,
                                   std::string serviceID)
    : preferences_(std::move(preferences)), serviceID_(std::move(serviceID)) {}

std::optional<SCNetworkService> SCNetworkService::create(std::shared_ptr<SCPreferences> preferences,
                                                         const SCNetworkInterface& interface) {
    // Two layers are the least interfaceEntity() can work with, as it reads the one below the top.
    if (interface.type() != kSCNetworkInterfaceTypePPP || interface.layers().size() < 2) {
        setSCError(kSCStatusInvalidArgument);
        return std::nullopt;
    }
    std::string serviceID = SCIdentifiers::make();
    // Written before the return, which moves from both the session pointer and the identifier. No
    // name is stored, so getName() has no value until setName() is called.
    SCPreferencesDocument::services(*preferences)[serviceID] = {
        {kSCEntNetInterface, interfaceEntity(interface)}, {kSCPropNetServiceEnabled, true}};
    return SCNetworkService(std::move(preferences), std::move(serviceID));
}

nlohmann::json* SCNetworkService::entry() const {
    nlohmann::json* found = SCPreferencesDocument::service(*preferences_, serviceID_);
    if (!found) {
        setSCError(kSCStatusNoKey);
    }
    return found;
}

std::optional<std::string> SCNetworkService::getName() const {
    const nlohmann::json* service = entry();
    // A name that is missing or not a string gives no value without an error; a missing service
    // sets kSCStatusNoKey in entry().
    if (!service || !service->contains(kSCPropUserDefinedName) ||
        !(*service)[kSCPropUserDefinedName].is_string()) {
        return std::nullopt;
    }
    return (*service)[kSCPropUserDefinedName].get<std::string>();
}

bool SCNetworkService::setName(const std::string& name) {
    nlohmann::json* service = entry();
    if (!service) {
        return false;
    }
    (*service)[kSCPropUserDefinedName] = name;
    return true;
}

bool SCNetworkService::getEnabled() const {
    const nlohmann::json* service = entry();
    // A service without the flag counts as disabled.
    return service && service->value(kSCPropNetServiceEnabled, false);
}

bool SCNetworkService::setEnabled(bool enabled) {
    nlohmann::json* service = entry();
    if (!service) {
        return false;
    }
    (*service)[kSCPropNetServiceEnabled] = enabled;
    return true;
}

std::optional<SCNetworkInterface> SCNetworkService::getInterface() const {
    const nlohmann::json* service = entry();
    if (!service || !service->contains(kSCEntNetInterface)) {
        return std::nullopt;
    }
    const nlohmann::json& interface = (*service)[kSCEntNetInterface];
    // Rebuilds the layers from the bottom up: Type PPP with SubType L2TP becomes {IPv4, L2TP,
    // PPP}.
    return SCNetworkInterface::bound(preferences_, serviceID_,
                                     {kSCNetworkInterfaceTypeIPv4,
                                      interface.value(kSCPropNetInterfaceSubType, ""),
                                      interface.value(kSCPropNetInterfaceType, "")});
}

bool SCNetworkService::establishDefaultConfiguration() {
    nlohmann::json* service = entry();
    if (!service) {
        return false;
    }
    const std::string interfaceType =
        (*service)[kSCEntNetInterface].value(kSCPropNetInterfaceType, "");
    // For a PPP service this is an empty PPP entity, IPv4 with ConfigMethod PPP, and an empty DNS
    // entity.
    const nlohmann::json defaults = {
        {interfaceType, nlohmann::json::object()},
        {kSCEntNetIPv4, {{kSCPropNetIPv4ConfigMethod, kSCValNetIPv4ConfigMethodPPP}}},
        {kSCEntNetDNS, nlohmann::json::object()}};
    for (const auto& [entity, value] : defaults.items()) {
        // Entities already there are kept whole, so calling this again does not reset settings.
        if (!service->contains(entity)) {
            (*service)[entity] = value;
        }
    }
    return true;
}

std::optional<SCNetworkProtocol> SCNetworkService::copyProtocol(const std::string& type) const {
    const nlohmann::json* service = entry();
    if (!service) {
        return std::nullopt;
    }
    // Other entities are refused even when present: PPP settings, for one, are reached through the
    // interface.
    if ((type != kSCNetworkProtocolTypeIPv4 && type != kSCNetworkProtocolTypeDNS) ||
        !service->contains(type)) {
        setSCError(kSCStatusNoKey);
        return std::nullopt;
    }
    return SCNetworkProtocol(preferences_, serviceID_, type);
}

bool SCNetworkService::remove() {
    if (!entry()) {
        return false;
    }
    SCPreferencesDocument::services(*preferences_).erase(serviceID_);
    // Sets refer to services by identifier alone, so erasing the dictionary would leave the
    // identifier behind in their lists.
    for (auto& [setID, set] : preferences_->document()["Sets"].items()) {
        nlohmann::json& members = set["Services"];
        // Indexing a set that has no list adds a null member, which this test passes over.
        if (members.is_array()) {
            members.erase(std::remove(members.begin(), members.end(), serviceID_), members.end());
        }
    }
    return true;
}
