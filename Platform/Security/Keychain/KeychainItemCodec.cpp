/*
 * Converts a keychain item to and from its JSON entry. Both directions walk the same table of
 * attribute names, paired by index with the struct's fields, so the two cannot drift apart.
 * Decoding checks the shape of what it reads and answers false on a mismatch, by which time the
 * item may be partly filled.
 */
#include "Platform/Security/Keychain/KeychainItemCodec.h"

#include <array>

namespace {

// Same order as the fields in attributeField(); the loops in encode() and decode() count these
// four, so a new attribute must be added in all of these places.
constexpr const char* kAttributeKeys[] = {"label", "account", "service", "description"};

// A template so that it yields pointers to const fields for encode() and writable ones for
// decode(). `index` must be 0 to 3; it is not checked.
template <typename Attributes> auto* attributeField(Attributes& attributes, int index) {
    const std::array fields{&attributes.label, &attributes.account, &attributes.service,
                            &attributes.description};
    return fields[index];
}

std::string toHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // Read as unsigned char, since a negative char would shift to a negative index into `digits`.
    for (const unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0f];
    }
    return hex;
}

// Accepts only the lower-case digits that toHex() writes; upper case gives -1 and fails the entry.
int hexValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    return -1;
}

bool fromHex(const std::string& hex, std::string& bytes) {
    if (hex.size() % 2 != 0) {
        return false;
    }
    bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexValue(hex[i]);
        const int low = hexValue(hex[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        // "4a" gives 4 * 16 + 10 = 74, the byte 0x4a.
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

} // namespace

namespace KeychainItemCodec {

nlohmann::json encode(const KeychainItem& item) {
    nlohmann::json entry = {{"id", item.ref},
                            {"secret", toHex(item.secret)},
                            {"access",
                             {{"description", item.access.description},
                              {"trustedApplications", item.access.trustedApplications}}}};
    for (int i = 0; i < 4; ++i) {
        // A missing attribute gets no key at all, which decode() reads back as missing; a null
        // value would be refused there.
        if (const auto* value = attributeField(item.attributes, i); *value) {
            entry[kAttributeKeys[i]] = **value;
        }
    }
    return entry;
}

bool decode(const nlohmann::json& entry, KeychainItem& item) {
    // Presence is tested before each use because operator[] on a const JSON object requires the
    // key to exist. A negative, fractional or textual id is refused.
    if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_number_unsigned() ||
        !entry.contains("secret") || !entry["secret"].is_string()) {
        return false;
    }
    // Clears leftovers, so attributes absent from the entry do not keep earlier values.
    item = KeychainItem{};
    item.ref = entry["id"].get<KeychainItemRef>();
    for (int i = 0; i < 4; ++i) {
        const auto found = entry.find(kAttributeKeys[i]);
        if (found != entry.end()) {
            if (!found->is_string()) {
                return false;
            }
            *attributeField(item.attributes, i) = found->get<std::string>();
        }
    }
    if (!fromHex(entry["secret"].get<std::string>(), item.secret)) {
        return false;
    }
    const auto access = entry.find("access");
    // "access" may be absent, leaving the default, but if present it needs both members with the
    // right types; at() and get() throw otherwise.
    if (access != entry.end()) {
        try {
            item.access.description = access->at("description").get<std::string>();
            item.access.trustedApplications =
                access->at("trustedApplications").get<std::vector<std::string>>();
        } catch (const nlohmann::json::exception&) {
            return false;
        }
    }
    return true;
}

} // namespace KeychainItemCodec
