#include "JSONValues.h"

#include <algorithm>
#include <stdexcept>

std::optional<std::string> JSONValues::text(const std::string& property) const {
    const auto found = values_.find(property);
    if (found == values_.end()) {
        return std::nullopt;
    }
    const nlohmann::json& value = found->second;
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? "1" : "0";
    }
    return value.dump();
}

void JSONValues::set(const std::string& property, JSONProperty value) {
    if (!value || value->is_null()) {
        values_.erase(property);
    } else {
        values_[property] = std::move(*value);
    }
}

void JSONValues::setStrict(const PropertyMap& properties, const char* model, const std::string& key,
                           const nlohmann::json& value) {
    const bool known = std::any_of(properties.begin(), properties.end(),
                                   [&](const auto& entry) { return entry.second == key; });
    if (!known) {
        throw std::invalid_argument(std::string(model) + " has no property for the key \"" + key +
                                    "\"");
    }
    set(key, value);
}

void JSONValues::setLenient(const PropertyMap& properties, const std::string& key,
                            const nlohmann::json& value) {
    const auto mapped = properties.find(key);
    if (mapped != properties.end()) {
        set(mapped->second, value);
    }
}

nlohmann::json JSONValues::dictionary(const PropertyMap& properties) const {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, property] : properties) {
        const auto found = values_.find(property);
        object[key] = found == values_.end() ? nlohmann::json() : found->second;
    }
    return object;
}

const nlohmann::json& requireObject(const nlohmann::json& value, const char* model) {
    if (!value.is_object()) {
        throw std::invalid_argument(std::string(model) + " needs a JSON object, not " +
                                    value.type_name());
    }
    return value;
}
