/*
 * Holds one purchased product as a set of text properties over a single JSONValues store. QTLogin
 * builds these from its "products" list and turns them back into JSON through JSONDictionary. The
 * type has no byte or text parser of its own, because it travels inside the sign-in reply.
 */
#pragma once

#include <optional>
#include <string>

#include "App/Data/JSONValues.h"

// One entry of the sign-in reply's "products". Lenient: unknown keys are skipped.
class QTProduct {
public:
    // Built on first use and then shared by all instances; the reference stays valid until the
    // program's statics are destroyed.
    static const PropertyMap& properties();
    // Throws unless `dictionary` is a JSON object.
    static QTProduct fromJSONDictionary(const nlohmann::json& dictionary);

    QTProduct() = default;
    // Throws on a value that is not an object, which makes the enclosing QTLogin parse fail as a
    // whole, not just this entry.
    explicit QTProduct(const nlohmann::json& dictionary);

    void setValue(const nlohmann::json& value, const std::string& key);
    nlohmann::json JSONDictionary() const;

    // Getters return their own copy, so the text outlives later setter calls.
    std::optional<std::string> pid() const { return values_.text("pid"); }
    void setPid(JSONProperty value) { values_.set("pid", std::move(value)); }
    std::optional<std::string> status() const { return values_.text("status"); }
    void setStatus(JSONProperty value) { values_.set("status", std::move(value)); }
    std::optional<std::string> username() const { return values_.text("username"); }
    void setUsername(JSONProperty value) { values_.set("username", std::move(value)); }
    std::optional<std::string> productPackage() const { return values_.text("productPackage"); }
    void setProductPackage(JSONProperty value) { values_.set("productPackage", std::move(value)); }
    std::optional<std::string> prodName() const { return values_.text("prodName"); }
    void setProdName(JSONProperty value) { values_.set("prodName", std::move(value)); }
    std::optional<std::string> billingcycle() const { return values_.text("billingcycle"); }
    void setBillingcycle(JSONProperty value) { values_.set("billingcycle", std::move(value)); }
    std::optional<std::string> regdate() const { return values_.text("regdate"); }
    void setRegdate(JSONProperty value) { values_.set("regdate", std::move(value)); }
    // Dates come back as plain text; nothing here parses them or checks their form.
    std::optional<std::string> nextduedate() const { return values_.text("nextduedate"); }
    void setNextduedate(JSONProperty value) { values_.set("nextduedate", std::move(value)); }

private:
    JSONValues values_;
};
