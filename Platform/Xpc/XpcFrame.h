#pragma once

#include "Platform/Xpc/XpcDictionary.h"

#include <cstddef>
#include <string>
#include <string_view>

// The wire form of one dictionary on the helper's socket:
//   frame   = length (u32, big endian, at most kMaxFramePayload) payload
//   payload = message id (u64) flags (u8, bit 0: reply) count (u32)
//             count * (key length (u32) key, value length (u32) value)
// Every integer is big endian. Decoding is strict: unknown flags, a repeated
// key or a byte too few or too many make the payload malformed.
// The service speaks first: once it has admitted a client it sends the
// greeting (message id 0, not a reply, no values). A client writes nothing
// before it has read the greeting; the service ends a client whose bytes came
// earlier, as they may come from a program other than the one it checked.
namespace xpcframe {

inline constexpr std::size_t kLengthPrefixSize = 4;
inline constexpr std::size_t kMaxFramePayload = 1024 * 1024;

// The complete frame, or empty bytes when the payload would exceed the maximum.
std::string encode(const XpcDictionary& message);

// The greeting's complete frame, and whether a decoded message is the greeting.
std::string greeting();
bool isGreeting(const XpcDictionary& message);

bool decodePayload(std::string_view payload, XpcDictionary& message, std::string& error);

// The payload length announced by the first four bytes of `prefix`.
std::size_t payloadLength(std::string_view prefix);

} // namespace xpcframe
