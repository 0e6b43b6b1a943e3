#pragma once

#include <cstdint>

using OSStatus = std::int32_t;

// Result codes of the keychain operations.
inline constexpr OSStatus errSecSuccess = 0;
inline constexpr OSStatus errSecNoSuchFile = -43;        // a trusted program path is missing
inline constexpr OSStatus errSecIO = -36;                // the store could not be written
inline constexpr OSStatus errSecParam = -50;             // an argument names nothing
inline constexpr OSStatus errSecNoSuchKeychain = -25294; // the store's folder cannot be made
inline constexpr OSStatus errSecItemNotFound = -25300;
inline constexpr OSStatus errSecDecode = -26275; // the store file is damaged
