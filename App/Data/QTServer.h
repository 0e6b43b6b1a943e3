/*
 * Holds one server-list reply: two text fields in a JSONValues store and the servers as typed
 * elements. ServerListRefresh parses it with fromJSON, then passes servers() to the store if the
 * list is present. The members for bytes and text forward to the free functions below, so either
 * form may be used.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "App/Data/JSONValues.h"
#include "App/Data/ModelCoding.h"
#include "App/Data/QTServerElement.h"

// The server-list reply. Strict: a key that names no property fails the parse.
class QTServer {
public:
    static const PropertyMap& properties();
    // Throws unless `dictionary` is a JSON object whose keys all name properties.
    static QTServer fromJSONDictionary(const nlohmann::json& dictionary);
    // The `error` argument reports a failed parse. It is separate from the error() property, which
    // is the text the reply itself carries and can be set on a reply that parsed well.
    static std::optional<QTServer> fromData(const std::optional<QByteArray>& data,
                                            JSONError* error);
    static std::optional<QTServer> fromJSON(const QString& text, TextEncoding encoding,
                                            JSONError* error);

    // Starts with no server list at all, which differs from a list with no servers in it.
    QTServer() = default;
    explicit QTServer(const nlohmann::json& dictionary);

    nlohmann::json JSONDictionary() const;
    std::optional<QByteArray> toData(JSONError* error) const;
    std::optional<QString> toJSON(TextEncoding encoding, JSONError* error) const;

    std::optional<std::string> error() const { return values_.text("error"); }
    void setError(JSONProperty value) { values_.set("error", std::move(value)); }
    std::optional<std::string> message() const { return values_.text("message"); }
    void setMessage(JSONProperty value) { values_.set("message", std::move(value)); }
    // A parsed reply may still lack a list, so test the optional before dereferencing it, as
    // ServerListRefresh::run does.
    const std::optional<std::vector<QTServerElement>>& servers() const { return servers_; }
    void setServers(std::optional<std::vector<QTServerElement>> value) {
        servers_ = std::move(value);
    }

private:
    JSONValues values_;
    std::optional<std::vector<QTServerElement>> servers_;
};

std::optional<QTServer> QTServerFromData(const std::optional<QByteArray>& data, JSONError* error);
std::optional<QTServer> QTServerFromJSON(const QString& text, TextEncoding encoding,
                                         JSONError* error);
std::optional<QByteArray> QTServerToData(const QTServer& record, JSONError* error);
std::optional<QString> QTServerToJSON(const QTServer& record, TextEncoding encoding,
                                      JSONError* error);
