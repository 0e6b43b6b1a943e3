#include "QTProduct.h"

const PropertyMap& QTProduct::properties() {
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
    for (const auto& [key, value] : requireObject(dictionary, "QTProduct").items()) {
        setValue(value, key);
    }
}

void QTProduct::setValue(const nlohmann::json& value, const std::string& key) {
    values_.setLenient(properties(), key, value);
}

nlohmann::json QTProduct::JSONDictionary() const {
    return values_.dictionary(properties());
}
