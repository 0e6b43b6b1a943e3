#pragma once

#include "Platform/Security/Keychain/KeychainItem.h"

#include <nlohmann/json.hpp>

// How an item is kept in the store file. The secret is written as hex, since
// it is raw bytes and JSON texts must be UTF-8.
namespace KeychainItemCodec {

nlohmann::json encode(const KeychainItem& item);
// False when the entry is not a well-formed item.
bool decode(const nlohmann::json& entry, KeychainItem& item);

} // namespace KeychainItemCodec
