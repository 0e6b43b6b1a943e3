/*
 * Reads and writes one server entry by passing its key map to a JSONValues store, which handles
 * the fields uniformly.
 */
#include "App/Data/QTServerElement.h"

const PropertyMap& QTServerElement::properties() {
    // The two sides differ for "l2tp" and "p2p", whose property names are "l2Tp" and "p2P".
    // Accessors use the right side, so text("l2tp") would not name the property. A new field needs
    // a pair here as well as its accessors.
    static const PropertyMap map = {
        {"sid", "sid"},           {"country", "country"},
        {"dns", "dns"},           {"port", "port"},
        {"psk", "psk"},           {"pptp", "pptp"},
        {"l2tp", "l2Tp"},         {"tcp", "tcp"},
        {"udp", "udp"},           {"openconnect", "openconnect"},
        {"ikev2", "ikev2"},       {"sstp", "sstp"},
        {"p2p", "p2P"},           {"videostreaming", "videostreaming"},
        {"security", "security"}, {"voip", "voip"},
        {"enable", "enable"},     {"maintmode", "maintmode"},
        {"iso", "iso"},           {"free", "free"},
        {"flag", "flag"},         {"fav", "fav"},
    };
    return map;
}

QTServerElement QTServerElement::fromJSONDictionary(const nlohmann::json& dictionary) {
    return QTServerElement(dictionary);
}

QTServerElement::QTServerElement(const nlohmann::json& dictionary) {
    values_.readLenient(dictionary, properties(), "QTServerElement");
}

void QTServerElement::setValue(const nlohmann::json& value, const std::string& key) {
    values_.setLenient(properties(), key, value);
}

nlohmann::json QTServerElement::JSONDictionary() const {
    return values_.dictionary(properties());
}
