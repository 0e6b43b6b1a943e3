/*
 * Converts the address reply between JSON and a record. The static and member conversions forward
 * to the free functions, which use the shared ModelCoding templates; these build and write the
 * record through the JSON constructor and JSONDictionary().
 */
#include "App/Data/IP.h"

// Built once, at the first call. Reading and writing share this map, so a new field needs an entry
// here as well as its accessors.
const PropertyMap& IP::properties() {
    static const PropertyMap map = {
        {"country", "country"},
        {"ip", "ip"},
    };
    return map;
}

IP IP::fromJSONDictionary(const nlohmann::json& dictionary) {
    return IP(dictionary);
}

std::optional<IP> IP::fromData(const std::optional<QByteArray>& data, JSONError* error) {
    return IPFromData(data, error);
}

std::optional<IP> IP::fromJSON(const QString& text, TextEncoding encoding, JSONError* error) {
    return IPFromJSON(text, encoding, error);
}

// Throws on a bad dictionary, so no half-filled record survives.
IP::IP(const nlohmann::json& dictionary) {
    values_.readStrict(dictionary, properties(), "IP");
}

// Writes both keys, with null for an absent one.
nlohmann::json IP::JSONDictionary() const {
    return values_.dictionary(properties());
}

std::optional<QByteArray> IP::toData(JSONError* error) const {
    return IPToData(*this, error);
}

std::optional<QString> IP::toJSON(TextEncoding encoding, JSONError* error) const {
    return IPToJSON(*this, encoding, error);
}

std::optional<IP> IPFromData(const std::optional<QByteArray>& data, JSONError* error) {
    return ModelCoding::fromData<IP>(data, error);
}

std::optional<IP> IPFromJSON(const QString& text, TextEncoding encoding, JSONError* error) {
    return ModelCoding::fromJSON<IP>(text, encoding, error);
}

std::optional<QByteArray> IPToData(const IP& record, JSONError* error) {
    return ModelCoding::toData(record, error);
}

std::optional<QString> IPToJSON(const IP& record, TextEncoding encoding, JSONError* error) {
    return ModelCoding::toJSON(record, encoding, error);
}
