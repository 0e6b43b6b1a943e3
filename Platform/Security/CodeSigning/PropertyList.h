#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One value of an XML property list: the subset the helper's embedded lists
// use (dict, array, string, true, false, integer as text).
struct PropertyListValue {
    enum class Kind { Dictionary, Array, String, Integer, Boolean };
    Kind kind = Kind::String;
    std::string text;
    bool boolean = false;
    std::vector<PropertyListValue> items;
    std::map<std::string, PropertyListValue> entries;

    // The entry `key` of a dictionary; nothing for another kind or a missing key.
    const PropertyListValue* find(const std::string& key) const;
};

// Parses a complete XML property list document strictly: anything outside the
// subset, a repeated key or trailing content fails. Trailing NUL bytes (the end
// of an embedded C string) are allowed.
std::optional<PropertyListValue> parsePropertyList(std::string_view xml, std::string& error);
