#pragma once

#include <string>
#include <string_view>

// The SHA-256 of `bytes` as 64 lower-case hex digits; empty if it cannot be made.
std::string sha256Hex(std::string_view bytes);
