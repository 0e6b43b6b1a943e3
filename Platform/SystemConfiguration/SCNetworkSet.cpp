/*
 * Finds the current set in the session's document and lists or extends its services. A set stores
 * only service identifiers; the services themselves lie elsewhere in the document, so both calls
 * check identifiers against it. Additions stay in the session's copy until it is committed.
 */
#include "Platform/SystemConfiguration/SCNetworkSet.h"

#include "Platform/SystemConfiguration/SCError.h"
#include "Platform/SystemConfiguration/SCPreferencesDocument.h"

#include <algorithm>

SCNetworkSet::SCNetworkSet(std::shared_ptr<SCPreferences> preferences, std::string setID)
    : preferences_(std::move(preferences)), setID_(std::move(setID)) {}

std::optional<SCNetworkSet> SCNetworkSet::copyCurrent(std::shared_ptr<SCPreferences> preferences) {
    const nlohmann::json& current = preferences->document()["CurrentSet"];
    // The string test comes first because the lookup converts the value to a string, which throws
    // for other types.
    if (!current.is_string() || !SCPreferencesDocument::set(*preferences, current)) {
        setSCError(kSCStatusNoKey);
        return std::nullopt;
    }
    return SCNetworkSet(preferences, current.get<std::string>());
}

std::vector<SCNetworkService> SCNetworkSet::copyServices() const {
    std::vector<SCNetworkService> services;
    const nlohmann::json* set = SCPreferencesDocument::set(*preferences_, setID_);
    if (!set || !set->contains("Services")) {
        return services;
    }
    for (const nlohmann::json& serviceID : (*set)["Services"]) {
        // Identifiers with no service behind them are skipped, so the result can be shorter than
        // the stored list.
        if (serviceID.is_string() && SCPreferencesDocument::service(*preferences_, serviceID)) {
            services.emplace_back(preferences_, serviceID.get<std::string>());
        }
    }
    return services;
}

bool SCNetworkSet::addService(const SCNetworkService& service) {
    nlohmann::json* set = SCPreferencesDocument::set(*preferences_, setID_);
    // The service must exist in this set's own session; one created in another session and not yet
    // committed is not found.
    if (!set || !SCPreferencesDocument::service(*preferences_, service.serviceID())) {
        setSCError(kSCStatusNoKey);
        return false;
    }
    nlohmann::json& members = (*set)["Services"];
    if (!members.is_array()) {
        members = nlohmann::json::array();
    }
    if (std::find(members.begin(), members.end(), service.serviceID()) != members.end()) {
        setSCError(kSCStatusKeyExists);
        return false;
    }
    members.push_back(service.serviceID());
    return true;
}
