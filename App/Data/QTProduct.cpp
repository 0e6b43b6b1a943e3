/*
 * Reads and writes one product entry by passing its key map to the JSONValues store, which does
 * the conversion in both directions.
 */
#include "App/Data/QTProduct.h"

const PropertyMap& QTProduct::properties() {
    // JSON key on the left, property name on the right; "product_package" is read through
    // text("productPackage"), so a renamed right side must change in the accessors too.
    static const PropertyMap map = {
        {"pid", "pid"},
        {"status", "status"},
        {"username", "username"},
        {"product_package", "productPackage"},
        {"prod_name", "prodName"},
        {"billingcycle", "billingcycle"},
        {"regdate", "regdate"},
        {"nextduedate", "nextduedate"},
    };
    return map;
}

QTProduct QTProduct::fromJSONDictionary(const nlohmann::json& dictionary) {
    return QTProduct(dictionary);
}

QTProduct::QTProduct(const nlohmann::json& dictionary) {
    values_.readLenient(dictionary, properties(), "QTProduct");
}

void QTProduct::setValue(const nlohmann::json& value, const std::string& key) {
    values_.setLenient(properties(), key, value);
}

nlohmann::json QTProduct::JSONDictionary() const {
    return values_.dictionary(properties());
}
