#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// ICMP echo messages of both address families:
//   echo = type (u8) code (u8) checksum (u16) identifier (u16) sequence (u16) payload
// Requests carry kPayloadSize bytes of kPayloadByte. IPv4 raw sockets deliver
// the IP header in front of the message; datagram sockets and IPv6 do not.
namespace icmppacket {

enum class Family { IPv4, IPv6 };

inline constexpr std::size_t kHeaderSize = 8;
inline constexpr std::size_t kPayloadSize = 56;
inline constexpr std::uint8_t kPayloadByte = 7;
inline constexpr int kTimeToLive = 49;

// The request with its checksum (the kernel fills the IPv6 one itself).
std::vector<std::uint8_t> echoRequest(Family family, std::uint16_t identifier,
                                      std::uint16_t sequence);

struct EchoReply {
    std::uint16_t identifier = 0;
    std::uint16_t sequence = 0;
    // Whether the payload is the one every request carries.
    bool payloadIntact = false;
};

// The echo reply in `bytes`, or nothing when they hold another message or
// too few bytes.
std::optional<EchoReply> parseEchoReply(Family family, const std::uint8_t* bytes, std::size_t size,
                                        bool withIpHeader);

} // namespace icmppacket
