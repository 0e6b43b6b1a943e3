#pragma once

#include "Platform/SystemConfiguration/SCPreferences.h"

#include <nlohmann/json.hpp>

#include <string>

// Where things sit in a preferences document:
//   CurrentSet: set ID
//   Sets: { set ID: { Name, Services: [service IDs] } }
//   NetworkServices: { service ID: { UserDefinedName, Enabled, Interface, <entities> } }
namespace SCPreferencesDocument {

// Null when absent.
nlohmann::json* service(SCPreferences& preferences, const std::string& serviceID);
nlohmann::json* set(SCPreferences& preferences, const std::string& setID);
nlohmann::json& services(SCPreferences& preferences);

} // namespace SCPreferencesDocument
