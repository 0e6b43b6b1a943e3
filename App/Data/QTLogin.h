/*
 * Holds one sign-in reply as a value type that can be parsed from bytes or text, changed through
 * setters and written back. The static parsers and the free functions below give the same results,
 * since the members forward to the free functions and those to ModelCoding. Text fields share one
 * JSONValues store, keyed by property name; the products are kept as typed objects beside it.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "App/Data/JSONValues.h"
#include "App/Data/ModelCoding.h"
#include "App/Data/QTProduct.h"

// The sign-in reply. Strict: a key that names no property fails the parse.
class QTLogin {
public:
    static const PropertyMap& properties();
    // Throws unless `dictionary` is a JSON object whose keys all name properties.
    static QTLogin fromJSONDictionary(const nlohmann::json& dictionary);
    // Empty on failure: the model is assigned only after the whole dictionary has been built, so
    // no half-read reply comes out.
    static std::optional<QTLogin> fromData(const std::optional<QByteArray>& data, JSONError* error);
    static std::optional<QTLogin> fromJSON(const QString& text, TextEncoding encoding,
                                           JSONError* error);

    QTLogin() = default;
    // Throws like fromJSONDictionary, so code that calls it directly must catch; fromData and
    // fromJSON report through `error` instead.
    explicit QTLogin(const nlohmann::json& dictionary);

    nlohmann::json JSONDictionary() const;
    std::optional<QByteArray> toData(JSONError* error) const;
    std::optional<QString> toJSON(TextEncoding encoding, JSONError* error) const;

    std::optional<std::string> result() const { return values_.text("result"); }
    void setResult(JSONProperty value) { values_.set("result", std::move(value)); }
    std::optional<std::string> name() const { return values_.text("name"); }
    void setName(JSONProperty value) { values_.set("name", std::move(value)); }
    std::optional<std::string> email() const { return values_.text("email"); }
    void setEmail(JSONProperty value) { values_.set("email", std::move(value)); }
    // Refers to the member itself, so iterators into the list end when setProducts replaces it.
    // Check the optional before reading the list.
    const std::optional<std::vector<QTProduct>>& products() const { return products_; }
    void setProducts(std::optional<std::vector<QTProduct>> value) { products_ = std::move(value); }

private:
    JSONValues values_;
    std::optional<std::vector<QTProduct>> products_;
};

std::optional<QTLogin> QTLoginFromData(const std::optional<QByteArray>& data, JSONError* error);
std::optional<QTLogin> QTLoginFromJSON(const QString& text, TextEncoding encoding,
                                       JSONError* error);
std::optional<QByteArray> QTLoginToData(const QTLogin& record, JSONError* error);
std::optional<QString> QTLoginToJSON(const QTLogin& record, TextEncoding encoding,
                                     JSONError* error);
