#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The list converter of the models with a nested list.
namespace JSONList {

// A JSON array gives one record per element, in order; anything else gives no
// list. An element the conversion cannot take throws and fails the whole parse.
template <typename Record>
std::optional<std::vector<Record>> map(const nlohmann::json& value,
                                       Record (*convert)(const nlohmann::json&)) {
    if (!value.is_array()) {
        return std::nullopt;
    }
    std::vector<Record> records;
    records.reserve(value.size());
    for (const nlohmann::json& element : value) {
        records.push_back(convert(element));
    }
    return records;
}

// The list written back as an array of the records' objects; an absent list
// cannot be written.
template <typename Record>
nlohmann::json map(const std::optional<std::vector<Record>>& records, const char* property) {
    if (!records) {
        throw std::invalid_argument(std::string("the list \"") + property + "\" is absent");
    }
    nlohmann::json array = nlohmann::json::array();
    for (const Record& record : *records) {
        array.push_back(record.JSONDictionary());
    }
    return array;
}

} // namespace JSONList
