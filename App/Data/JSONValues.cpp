/*
 * Holds a model's scalar values by property name and moves them from and to JSON objects. Both
 * read paths store through set(), so a null in a reply and a missing key end up the same. Strict
 * reading refuses unknown keys, lenient reading drops them, and dictionary() turns absent values
 * back into nulls.
 */
#include "App/Data/JSONValues.h"

#include <algorithm>
#include <stdexcept>

namespace {

// The object a record is built from; anything else throws.
const nlohmann::json& requireObject(const nlohmann::json& value, const char* model) {
    if (!value.is_object()) {
        throw std::invalid_argument(std::string(model) + " needs a JSON object, not " +
                                    value.type_name());
    }
    return value;
}

} // namespace

std::optional<std::string> JSONValues::text(const std::string& property) const {
    const auto found = values_.find(property);
    if (found == values_.end()) {
        return std::nullopt;
    }
    const nlohmann::json& value = found->second;
    // Strings are taken out directly, because dump() would add quotes and escapes.
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? "1" : "0";
    }
    // A number such as 443 becomes "443"; an array or object comes out as compact JSON.
    return value.dump();
}

void JSONValues::set(const std::string& property, JSONProperty value) {
    if (!value || value->is_null()) {
        values_.erase(property);
    } else {
        values_[property] = std::move(*value);
    }
}

// Keys are compared with the property names, the map's second halves, and stored under them
// unchanged. Values read before an unknown key stay in this object when it throws, so the caller
// has to discard it.
nlohmann::json JSONValues::readStrict(const nlohmann::json& dictionary,
                                      const PropertyMap& properties, const char* model,
                                      const std::string& listKey) {
    nlohmann::json list;
    for (const auto& [key, value] : requireObject(dictionary, model).items()) {
        const bool known =
            std::any_of(properties.begin(), properties.end(),
                        [&key = key](const auto& entry) { return entry.second == key; });
        if (!known) {
            throw std::invalid_argument(std::string(model) + " has no property for the key \"" +
                                        key + "\"");
        }
        // `listKey` must also be in `properties`, since the check above comes first and would
        // throw.
        if (key == listKey) {
            list = value;
        } else {
            set(key, value);
        }
    }
    return list;
}

void JSONValues::setLenient(const PropertyMap& properties, const std::string& key,
                            const nlohmann::json& value) {
    // Looks up the JSON key and stores under the property name, so the two may differ here.
    const auto mapped = properties.find(key);
    if (mapped != properties.end()) {
        set(mapped->second, value);
    }
}

void JSONValues::readLenient(const nlohmann::json& dictionary, const PropertyMap& properties,
                             const char* model) {
    for (const auto& [key, value] : requireObject(dictionary, model).items()) {
        setLenient(properties, key, value);
    }
}

nlohmann::json JSONValues::dictionary(const PropertyMap& properties) const {
    nlohmann::json object = nlohmann::json::object();
    // Driven by the map and not by the stored values, so a value whose property is not mapped is
    // not written.
    for (const auto& [key, property] : properties) {
        const auto found = values_.find(property);
        object[key] = found == values_.end() ? nlohmann::json() : found->second;
    }
    return object;
}
