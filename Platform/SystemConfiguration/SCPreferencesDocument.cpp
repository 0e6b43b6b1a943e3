/*
 * Finds services and sets in a session's document. The results point into that document, so
 * writing through them edits the session's copy directly, and they must not be kept once it is
 * reloaded.
 */
#include "Platform/SystemConfiguration/SCPreferencesDocument.h"

namespace SCPreferencesDocument {

namespace {

// A value that is not an object counts as absent, so callers can index the result by key.
nlohmann::json* member(nlohmann::json& parent, const std::string& key) {
    if (!parent.is_object()) {
        return nullptr;
    }
    const auto found = parent.find(key);
    return found == parent.end() || !found->is_object() ? nullptr : &*found;
}

} // namespace

nlohmann::json& services(SCPreferences& preferences) {
    // Even a lookup can change the document: a missing or malformed map is replaced by an empty
    // one.
    nlohmann::json& all = preferences.document()["NetworkServices"];
    if (!all.is_object()) {
        all = nlohmann::json::object();
    }
    return all;
}

nlohmann::json* service(SCPreferences& preferences, const std::string& serviceID) {
    return member(services(preferences), serviceID);
}

nlohmann::json* set(SCPreferences& preferences, const std::string& setID) {
    nlohmann::json& sets = preferences.document()["Sets"];
    return member(sets, setID);
}

} // namespace SCPreferencesDocument
