/*
 * Converts the sign-in reply between JSON and a QTLogin. Every read ends in the dictionary
 * constructor, which ModelCoding reaches through fromJSONDictionary, and every write starts from
 * JSONDictionary. Plain fields stay in values_ while the product list is held typed in products_,
 * so both directions treat "products" apart from the rest.
 */
#include "App/Data/QTLogin.h"

#include "App/Data/JSONList.h"

const PropertyMap& QTLogin::properties() {
    static const PropertyMap map = {
        {"result", "result"},
        {"name", "name"},
        {"email", "email"},
        {"products", "products"},
    };
    return map;
}

QTLogin QTLogin::fromJSONDictionary(const nlohmann::json& dictionary) {
    return QTLogin(dictionary);
}

std::optional<QTLogin> QTLogin::fromData(const std::optional<QByteArray>& data, JSONError* error) {
    return QTLoginFromData(data, error);
}

std::optional<QTLogin> QTLogin::fromJSON(const QString& text, TextEncoding encoding,
                                         JSONError* error) {
    return QTLoginFromJSON(text, encoding, error);
}

QTLogin::QTLogin(const nlohmann::json& dictionary) {
    // A throw here or from one of the products leaves no QTLogin behind; when the call came
    // through ModelCoding::read it becomes a false result with the error set.
    const nlohmann::json list = values_.readStrict(dictionary, properties(), "QTLogin", "products");
    products_ = JSONList::map(list, &QTProduct::fromJSONDictionary);
}

nlohmann::json QTLogin::JSONDictionary() const {
    nlohmann::json dictionary = values_.dictionary(properties());
    // Assigned even when products_ holds nothing, so the typed list decides what is written under
    // this key.
    dictionary["products"] = JSONList::map(products_, "products");
    return dictionary;
}

std::optional<QByteArray> QTLogin::toData(JSONError* error) const {
    return QTLoginToData(*this, error);
}

std::optional<QString> QTLogin::toJSON(TextEncoding encoding, JSONError* error) const {
    return QTLoginToJSON(*this, encoding, error);
}

std::optional<QTLogin> QTLoginFromData(const std::optional<QByteArray>& data, JSONError* error) {
    return ModelCoding::fromData<QTLogin>(data, error);
}

std::optional<QTLogin> QTLoginFromJSON(const QString& text, TextEncoding encoding,
                                       JSONError* error) {
    // Text the encoding cannot hold fails as a read error: "€" is not in Latin1, so encode gives
    // no bytes and read sets `error`.
    return ModelCoding::fromJSON<QTLogin>(text, encoding, error);
}

std::optional<QByteArray> QTLoginToData(const QTLogin& record, JSONError* error) {
    return ModelCoding::toData(record, error);
}

std::optional<QString> QTLoginToJSON(const QTLogin& record, TextEncoding encoding,
                                     JSONError* error) {
    return ModelCoding::toJSON(record, encoding, error);
}
