#pragma once

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// A reply model's key map: JSON key -> property name.
using PropertyMap = std::map<std::string, std::string>;
// What a property setter takes: a JSON value, or nothing to make it absent.
using JSONProperty = std::optional<nlohmann::json>;

// The scalar properties of one reply model, by property name, each kept as the
// JSON value it came as (text, number, boolean). An absent property has no entry.
class JSONValues {
public:
    // The property as text: a number as its decimal form, a boolean as 1 or 0.
    std::optional<std::string> text(const std::string& property) const;
    // A JSON null, like no value, makes the property absent.
    void set(const std::string& property, JSONProperty value);

    // Strict models: the key is the property name; a key that names no
    // property of `model` throws, which fails the whole record.
    void setStrict(const PropertyMap& properties, const char* model, const std::string& key,
                   const nlohmann::json& value);
    // Lenient models: the key goes through the key map; an unknown key is skipped.
    void setLenient(const PropertyMap& properties, const std::string& key,
                    const nlohmann::json& value);

    // Every mapped property under its JSON key, null where absent.
    nlohmann::json dictionary(const PropertyMap& properties) const;

private:
    std::map<std::string, nlohmann::json> values_;
};

// The object a record is built from; anything else throws.
const nlohmann::json& requireObject(const nlohmann::json& value, const char* model);
