/*
 * Turns the text of an XML property list into a tree of PropertyListValue by recursive descent.
 * parsePropertyList() runs a Parser over the text; document() checks the frame around the root,
 * and value() recurses through array() and dictionary(). They all share text_, the unread rest of
 * the input, and each step removes from its front what it recognised. A failure surfaces as an
 * empty optional at every level, so one bad value rejects the whole document, while `error` keeps
 * the first reason recorded.
 */
#include "Platform/Security/CodeSigning/PropertyList.h"

#include <cctype>

namespace {

class Parser {
public:
    // Only a view is kept, so the text must outlive the parser; the values it returns own their
    // strings.
    explicit Parser(std::string_view text) : text_(text) {}

    std::optional<PropertyListValue> document() {
        skipSpace();
        skipDeclaration("<?xml", "?>");
        skipSpace();
        skipDeclaration("<!DOCTYPE", ">");
        skipSpace();
        if (!takeTag("<plist version=\"1.0\">") && !takeTag("<plist>")) {
            return fail("missing <plist>");
        }
        auto root = value();
        skipSpace();
        if (!root || !takeTag("</plist>")) {
            return fail("malformed plist");
        }
        // NULs and white space may be mixed here in any order, but a NUL anywhere before </plist>
        // gets no such allowance outside character data.
        while (!text_.empty() &&
               (text_.front() == '\0' || std::isspace(static_cast<unsigned char>(text_.front())))) {
            text_.remove_prefix(1);
        }
        return text_.empty() ? root : fail("content after </plist>");
    }

    std::string error;

private:
    // The first reason wins: the innermost failure is recorded before the callers add theirs, so
    // an unknown tag inside an array reports "unsupported value" and not "malformed array".
    std::optional<PropertyListValue> fail(const std::string& why) {
        if (error.empty()) {
            error = why;
        }
        return std::nullopt;
    }

    void skipSpace() {
        // The cast matters because isspace() is undefined for a negative char, which bytes above
        // 0x7f can be.
        while (!text_.empty() && std::isspace(static_cast<unsigned char>(text_.front()))) {
            text_.remove_prefix(1);
        }
    }

    // Skips an optional declaration unread, up to the first `close`. An unclosed one swallows the
    // rest of the text, so document() then fails with "missing <plist>".
    void skipDeclaration(std::string_view open, std::string_view close) {
        if (text_.substr(0, open.size()) == open) {
            const std::size_t end = text_.find(close);
            text_.remove_prefix(end == std::string_view::npos ? text_.size() : end + close.size());
        }
    }

    // Matches the tag's exact spelling, so a form such as "<dict >" or one with attributes is not
    // recognised. Leading white space is consumed even when the tag does not match, which lets
    // callers try one tag after another.
    bool takeTag(std::string_view tag) {
        skipSpace();
        if (text_.substr(0, tag.size()) != tag) {
            return false;
        }
        text_.remove_prefix(tag.size());
        return true;
    }

    // Character data up to `close`, with the five predefined entities decoded.
    std::optional<std::string> textUntil(std::string_view close) {
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        std::string decoded;
        // White space is kept as part of the text. The text ends at the first '<', which must
        // begin `close`, so a comment, CDATA section or nested tag makes it fail.
        while (!text_.empty() && text_.front() != '<') {
            if (text_.front() != '&') {
                decoded.push_back(text_.front());
                text_.remove_prefix(1);
                continue;
            }
            bool known = false;
            // Each entity is decoded once and its result is not scanned again: "&amp;lt;" yields
            // '&', then copies "lt;", giving "&lt;". Numeric references such as "&#65;" match no
            // entry and fail.
            for (const auto& [entity, character] : kEntities) {
                if (text_.substr(0, entity.size()) == entity) {
                    decoded.push_back(character);
                    text_.remove_prefix(entity.size());
                    known = true;
                    break;
                }
            }
            if (!known) {
                return std::nullopt;
            }
        }
        if (text_.substr(0, close.size()) != close) {
            return std::nullopt;
        }
        text_.remove_prefix(close.size());
        return decoded;
    }

    std::optional<PropertyListValue> textValue(PropertyListValue::Kind kind,
                                               std::string_view close) {
        auto text = textUntil(close);
        if (!text) {
            return fail("malformed text value");
        }
        PropertyListValue result;
        result.kind = kind;
        result.text = std::move(*text);
        return result;
    }

    static PropertyListValue simple(PropertyListValue::Kind kind, bool boolean = false) {
        PropertyListValue result;
        result.kind = kind;
        result.boolean = boolean;
        return result;
    }

    // Bounds the recursion so that deeply nested input cannot exhaust the stack. The root counts
    // as level 1, so level 32 is accepted and level 33 fails. The failing branch leaves depth_
    // raised, which has no effect because the whole parse then ends.
    std::optional<PropertyListValue> value() {
        if (++depth_ > kMaxDepth) {
            return fail("nested too deeply");
        }
        auto result = nestedValue();
        --depth_;
        return result;
    }

    std::optional<PropertyListValue> nestedValue() {
        using Kind = PropertyListValue::Kind;
        if (takeTag("<true/>")) {
            return simple(Kind::Boolean, true);
        }
        if (takeTag("<false/>")) {
            return simple(Kind::Boolean, false);
        }
        if (takeTag("<string/>")) {
            return simple(Kind::String);
        }
        if (takeTag("<string>")) {
            return textValue(Kind::String, "</string>");
        }
        // The number stays as text; nothing here converts it.
        if (takeTag("<integer>")) {
            return textValue(Kind::Integer, "</integer>");
        }
        if (takeTag("<array/>")) {
            return simple(Kind::Array);
        }
        if (takeTag("<dict/>")) {
            return simple(Kind::Dictionary);
        }
        if (takeTag("<array>")) {
            return array();
        }
        if (takeTag("<dict>")) {
            return dictionary();
        }
        return fail("unsupported value");
    }

    std::optional<PropertyListValue> array() {
        PropertyListValue result = simple(PropertyListValue::Kind::Array);
        // Truncated input ends the loop too: with no text left, value() matches no tag and fails.
        while (!takeTag("</array>")) {
            auto item = value();
            if (!item) {
                return fail("malformed array");
            }
            result.items.push_back(std::move(*item));
        }
        return result;
    }

    std::optional<PropertyListValue> dictionary() {
        PropertyListValue result = simple(PropertyListValue::Kind::Dictionary);
        while (!takeTag("</dict>")) {
            std::optional<std::string> key;
            // The order of the tests counts: textUntil() fills `key` before the lookup
            // dereferences it. Rejecting a repeated key means that no entry silently replaces or
            // hides another.
            if (!takeTag("<key>") || !(key = textUntil("</key>")) ||
                result.entries.count(*key) != 0) {
                return fail("malformed or repeated key");
            }
            auto entry = value();
            if (!entry) {
                return fail("malformed dictionary");
            }
            result.entries.emplace(std::move(*key), std::move(*entry));
        }
        return result;
    }

    static constexpr int kMaxDepth = 32;
    int depth_ = 0;
    std::string_view text_;
};

} // namespace

// The pointer leads into this value's own map, so it is good only while this value lives and the
// entry stays in it.
const PropertyListValue* PropertyListValue::find(const std::string& key) const {
    if (kind != Kind::Dictionary) {
        return nullptr;
    }
    const auto found = entries.find(key);
    return found == entries.end() ? nullptr : &found->second;
}

// `error` is written only on failure; on success it keeps whatever the caller had in it.
std::optional<PropertyListValue> parsePropertyList(std::string_view xml, std::string& error) {
    Parser parser(xml);
    auto root = parser.document();
    if (!root) {
        error = parser.error;
    }
    return root;
}
