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

    // Strict models: every key of `dictionary` is a property name; a key that
    // names no property of `model` throws, which fails the whole record. The
    // value of `listKey` is not stored but returned (null when missing), for
    // the model to convert.
    nlohmann::json readStrict(const nlohmann::json& dictionary, const PropertyMap& properties,
                              const char* model, const std::string& listKey = {});
    // Lenient models: the key goes through the key map; an unknown key is skipped.
    void setLenient(const PropertyMap& properties, const std::string& key,
                    const nlohmann::json& value);
    void readLenient(const nlohmann::json& dictionary, const PropertyMap& properties,
                     const char* model);

    // Every mapped property under its JSON key, null where absent.
    nlohmann::json dictionary(const PropertyMap& properties) const;

private:
    std::map<std::string, nlohmann::json> values_;
};
