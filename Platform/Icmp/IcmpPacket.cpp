/*
 * Builds echo requests and picks out echo replies as plain byte buffers, without touching a
 * socket. Both directions share one layout, whose 16-bit fields are written and read byte by byte
 * in network order, so the host's endianness and alignment do not matter. Building fills in every
 * field before the checksum; parsing steps over an IP header if told to, then checks type and code
 * before it reads a field.
 */
#include "Platform/Icmp/IcmpPacket.h"

#include <algorithm>

namespace icmppacket {
namespace {

constexpr std::uint8_t kEchoRequestV4 = 8;
constexpr std::uint8_t kEchoReplyV4 = 0;
constexpr std::uint8_t kEchoRequestV6 = 128;
constexpr std::uint8_t kEchoReplyV6 = 129;

// Adds up big-endian 16-bit words and inverts the sum. For 08 00 00 00 12 34 00 01 the words add
// up to 0x1A35, which gives 0xE5CA.
std::uint16_t internetChecksum(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        sum += static_cast<std::uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    }
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (bytes.size() % 2 != 0) {
        sum += static_cast<std::uint32_t>(bytes.back() << 8);
    }
    // One fold can carry again, hence the loop: 0x1FFFF becomes 0x10000, then 1.
    while (sum >> 16 != 0) {
        sum = (sum & 0xffff) + (sum >> 16);
    }
    return static_cast<std::uint16_t>(~sum);
}

void putU16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value & 0xff);
}

std::uint16_t u16At(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

} // namespace

std::vector<std::uint8_t> echoRequest(Family family, std::uint16_t identifier,
                                      std::uint16_t sequence) {
    std::vector<std::uint8_t> bytes(kHeaderSize + kPayloadSize, kPayloadByte);
    bytes[0] = family == Family::IPv4 ? kEchoRequestV4 : kEchoRequestV6;
    bytes[1] = 0;
    // The checksum field has to be zero while the sum over the whole message is taken.
    putU16(bytes, 2, 0);
    putU16(bytes, 4, identifier);
    putU16(bytes, 6, sequence);
    if (family == Family::IPv4) {
        putU16(bytes, 2, internetChecksum(bytes));
    }
    return bytes;
}

std::optional<EchoReply> parseEchoReply(Family family, const std::uint8_t* bytes, std::size_t size,
                                        bool withIpHeader) {
    if (withIpHeader) {
        if (size < 20 || (bytes[0] >> 4) != 4) {
            return std::nullopt;
        }
        // The low four bits count 32-bit words: 0x45 means 5 * 4 = 20 bytes, 0x46 means 24 with
        // options.
        const std::size_t ipHeaderSize = static_cast<std::size_t>(bytes[0] & 0x0f) * 4;
        if (ipHeaderSize < 20 || ipHeaderSize > size) {
            return std::nullopt;
        }
        bytes += ipHeaderSize;
        size -= ipHeaderSize;
    }
    const std::uint8_t replyType = family == Family::IPv4 ? kEchoReplyV4 : kEchoReplyV6;
    if (size < kHeaderSize || bytes[0] != replyType || bytes[1] != 0) {
        return std::nullopt;
    }
    EchoReply reply;
    reply.identifier = u16At(bytes + 4);
    reply.sequence = u16At(bytes + 6);
    const std::uint8_t* payload = bytes + kHeaderSize;
    // The size test also keeps the scan inside the buffer. A payload of another length still
    // yields a reply, only marked as not intact.
    reply.payloadIntact = size == kHeaderSize + kPayloadSize &&
                          std::all_of(payload, payload + kPayloadSize,
                                      [](std::uint8_t byte) { return byte == kPayloadByte; });
    return reply;
}

} // namespace icmppacket
