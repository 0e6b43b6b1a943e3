/*
 * Declares a record of two optional texts kept in a JSONValues, with conversions from and to
 * bytes, text and JSON. The accessors address values by property name, so those names must match
 * the ones in properties().
 */
#pragma once

#include <optional>
#include <string>

#include <QByteArray>
#include <QString>

#include "App/Data/JSONValues.h"
#include "App/Data/ModelCoding.h"

// The public-address reply. Strict: a key that names no property fails the parse.
class IP {
public:
    static const PropertyMap& properties();
    // Throws unless `dictionary` is a JSON object whose keys all name properties.
    static IP fromJSONDictionary(const nlohmann::json& dictionary);
    static std::optional<IP> fromData(const std::optional<QByteArray>& data, JSONError* error);
    static std::optional<IP> fromJSON(const QString& text, TextEncoding encoding, JSONError* error);

    // Both properties start absent, and their getters return nothing until they are set.
    IP() = default;
    explicit IP(const nlohmann::json& dictionary);

    nlohmann::json JSONDictionary() const;
    std::optional<QByteArray> toData(JSONError* error) const;
    std::optional<QString> toJSON(TextEncoding encoding, JSONError* error) const;

    // Gives text even if the reply held a number or a boolean.
    std::optional<std::string> country() const { return values_.text("country"); }
    // The value's type is not checked; a JSON null or an empty optional removes the property.
    void setCountry(JSONProperty value) { values_.set("country", std::move(value)); }
    std::optional<std::string> ip() const { return values_.text("ip"); }
    void setIp(JSONProperty value) { values_.set("ip", std::move(value)); }

private:
    JSONValues values_;
};

// The same conversions as the members, which call these.
std::optional<IP> IPFromData(const std::optional<QByteArray>& data, JSONError* error);
std::optional<IP> IPFromJSON(const QString& text, TextEncoding encoding, JSONError* error);
std::optional<QByteArray> IPToData(const IP& record, JSONError* error);
std::optional<QString> IPToJSON(const IP& record, TextEncoding encoding, JSONError* error);
