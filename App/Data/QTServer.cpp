/*
 * Converts the server-list reply between JSON and a QTServer. Parsing from text goes through
 * encode and read in ModelCoding and ends in the dictionary constructor, which fills values_ first
 * and then builds the typed server list. Writing runs the other way, from JSONDictionary to bytes
 * and, if asked for, to text. The list lives only in servers_ once built, so changes made by
 * setServers are the ones written.
 */
#include "App/Data/QTServer.h"

#include "App/Data/JSONList.h"

const PropertyMap& QTServer::properties() {
    static const PropertyMap map = {
        {"error", "error"},
        {"message", "message"},
        {"servers", "servers"},
    };
    return map;
}

QTServer QTServer::fromJSONDictionary(const nlohmann::json& dictionary) {
    return QTServer(dictionary);
}

std::optional<QTServer> QTServer::fromData(const std::optional<QByteArray>& data,
                                           JSONError* error) {
    return QTServerFromData(data, error);
}

std::optional<QTServer> QTServer::fromJSON(const QString& text, TextEncoding encoding,
                                           JSONError* error) {
    return QTServerFromJSON(text, encoding, error);
}

QTServer::QTServer(const nlohmann::json& dictionary) {
    const nlohmann::json list = values_.readStrict(dictionary, properties(), "QTServer", "servers");
    // Each entry goes through QTServerElement's own reader, which skips unknown keys. The strict
    // key check therefore covers the top level only: an extra key beside "servers" fails the
    // parse, while one inside a server does not.
    servers_ = JSONList::map(list, &QTServerElement::fromJSONDictionary);
}

nlohmann::json QTServer::JSONDictionary() const {
    nlohmann::json dictionary = values_.dictionary(properties());
    dictionary["servers"] = JSONList::map(servers_, "servers");
    return dictionary;
}

std::optional<QByteArray> QTServer::toData(JSONError* error) const {
    return QTServerToData(*this, error);
}

std::optional<QString> QTServer::toJSON(TextEncoding encoding, JSONError* error) const {
    return QTServerToJSON(*this, encoding, error);
}

std::optional<QTServer> QTServerFromData(const std::optional<QByteArray>& data, JSONError* error) {
    return ModelCoding::fromData<QTServer>(data, error);
}

std::optional<QTServer> QTServerFromJSON(const QString& text, TextEncoding encoding,
                                         JSONError* error) {
    return ModelCoding::fromJSON<QTServer>(text, encoding, error);
}

std::optional<QByteArray> QTServerToData(const QTServer& record, JSONError* error) {
    // JSONDictionary runs inside write, so a throw while the list is being converted ends as no
    // bytes with `error` set.
    return ModelCoding::toData(record, error);
}

std::optional<QString> QTServerToJSON(const QTServer& record, TextEncoding encoding,
                                      JSONError* error) {
    return ModelCoding::toJSON(record, encoding, error);
}
