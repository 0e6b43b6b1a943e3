#pragma once

#include <cstdio>
#include <string>

// Bytes as lowercase hex digits and back: how the probe clients take requests
// and print replies on their command line.
inline std::string toHex(const std::string& bytes) {
    std::string hex;
    char digits[3];
    for (const unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        hex += digits;
    }
    return hex;
}

inline std::string fromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}
