/*
 * Holds one server as text properties kept in a single JSONValues store, so adding a field changes
 * no data member. QTServer builds these from its "servers" list, and ServerListRefresh hands that
 * list to the store for saving. Accessors are thin lookups by property name, and the key map in
 * the source file ties those names to the JSON keys.
 */
#pragma once

#include <optional>
#include <string>

#include "App/Data/JSONValues.h"

// One server of the server-list reply. Lenient: unknown keys are skipped.
class QTServerElement {
public:
    // One map serves all instances. Reading, setValue and JSONDictionary use it, so the same key
    // pairs hold in both directions.
    static const PropertyMap& properties();
    // Throws unless `dictionary` is a JSON object.
    static QTServerElement fromJSONDictionary(const nlohmann::json& dictionary);

    QTServerElement() = default;
    // A non-object throws, and since QTServer builds its list from these, one such entry fails the
    // whole reply.
    explicit QTServerElement(const nlohmann::json& dictionary);

    // Sets a property chosen at run time and goes through the key map, unlike the named setters
    // below, which write straight to their property.
    void setValue(const nlohmann::json& value, const std::string& key);
    // Builds a new JSON value on each call; changing it does not touch this object.
    nlohmann::json JSONDictionary() const;

    // The getters return an optional copy, so a caller must handle an absent value before using
    // the text.
    std::optional<std::string> sid() const { return values_.text("sid"); }
    void setSid(JSONProperty value) { values_.set("sid", std::move(value)); }
    std::optional<std::string> country() const { return values_.text("country"); }
    void setCountry(JSONProperty value) { values_.set("country", std::move(value)); }
    std::optional<std::string> dns() const { return values_.text("dns"); }
    void setDns(JSONProperty value) { values_.set("dns", std::move(value)); }
    // Text even where a number might be expected; a caller that needs a port number converts it
    // and deals with text that is not one.
    std::optional<std::string> port() const { return values_.text("port"); }
    void setPort(JSONProperty value) { values_.set("port", std::move(value)); }
    std::optional<std::string> psk() const { return values_.text("psk"); }
    void setPsk(JSONProperty value) { values_.set("psk", std::move(value)); }
    std::optional<std::string> pptp() const { return values_.text("pptp"); }
    void setPptp(JSONProperty value) { values_.set("pptp", std::move(value)); }
    // The capital T is part of the property name and must match the right side of the key map.
    std::optional<std::string> l2Tp() const { return values_.text("l2Tp"); }
    void setL2Tp(JSONProperty value) { values_.set("l2Tp", std::move(value)); }
    std::optional<std::string> tcp() const { return values_.text("tcp"); }
    void setTcp(JSONProperty value) { values_.set("tcp", std::move(value)); }
    std::optional<std::string> udp() const { return values_.text("udp"); }
    void setUdp(JSONProperty value) { values_.set("udp", std::move(value)); }
    std::optional<std::string> openconnect() const { return values_.text("openconnect"); }
    void setOpenconnect(JSONProperty value) { values_.set("openconnect", std::move(value)); }
    std::optional<std::string> ikev2() const { return values_.text("ikev2"); }
    void setIkev2(JSONProperty value) { values_.set("ikev2", std::move(value)); }
    std::optional<std::string> sstp() const { return values_.text("sstp"); }
    void setSstp(JSONProperty value) { values_.set("sstp", std::move(value)); }
    std::optional<std::string> p2P() const { return values_.text("p2P"); }
    void setP2P(JSONProperty value) { values_.set("p2P", std::move(value)); }
    std::optional<std::string> videostreaming() const { return values_.text("videostreaming"); }
    void setVideostreaming(JSONProperty value) { values_.set("videostreaming", std::move(value)); }
    std::optional<std::string> security() const { return values_.text("security"); }
    void setSecurity(JSONProperty value) { values_.set("security", std::move(value)); }
    std::optional<std::string> voip() const { return values_.text("voip"); }
    void setVoip(JSONProperty value) { values_.set("voip", std::move(value)); }
    // A flag is handed out as text, not bool. Testing the optional only tells whether there is a
    // value, not what it says.
    std::optional<std::string> enable() const { return values_.text("enable"); }
    void setEnable(JSONProperty value) { values_.set("enable", std::move(value)); }
    std::optional<std::string> maintmode() const { return values_.text("maintmode"); }
    void setMaintmode(JSONProperty value) { values_.set("maintmode", std::move(value)); }
    std::optional<std::string> iso() const { return values_.text("iso"); }
    void setIso(JSONProperty value) { values_.set("iso", std::move(value)); }
    // Inside this class the unqualified name free means this member, so the C library function
    // would need to be written ::free or std::free.
    std::optional<std::string> free() const { return values_.text("free"); }
    void setFree(JSONProperty value) { values_.set("free", std::move(value)); }
    std::optional<std::string> flag() const { return values_.text("flag"); }
    void setFlag(JSONProperty value) { values_.set("flag", std::move(value)); }
    std::optional<std::string> fav() const { return values_.text("fav"); }
    void setFav(JSONProperty value) { values_.set("fav", std::move(value)); }

private:
    JSONValues values_;
};
