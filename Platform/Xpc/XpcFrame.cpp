/*
 * Turns messages into length-prefixed frames and back. A frame is a 4-byte payload length, then an
 * 8-byte id, one flag byte, a 4-byte entry count and the entries, each a key and a value with
 * their own 4-byte lengths; integers are big-endian. encode() writes the whole frame, while
 * decodePayload() expects the payload without the prefix, whose value payloadLength() reads.
 */
#include "Platform/Xpc/XpcFrame.h"

#include <cstdint>

namespace xpcframe {
namespace {

constexpr std::uint8_t kReplyFlag = 0x01;

void appendInteger(std::string& out, std::uint64_t value, int bytes) {
    // Highest byte first: 300 in 4 bytes gives 00 00 01 2c.
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xff));
    }
}

void appendBytes(std::string& out, const std::string& bytes) {
    appendInteger(out, bytes.size(), 4);
    out += bytes;
}

// Reads big-endian integers and length-prefixed byte strings, refusing to
// read past the end.
class PayloadReader {
public:
    explicit PayloadReader(std::string_view bytes) : bytes_(bytes) {}

    bool integer(std::uint64_t& value, std::size_t size) {
        // Checked before anything is consumed, so a short read leaves both the value and the
        // position alone.
        if (bytes_.size() < size) {
            return false;
        }
        value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            value = (value << 8) | static_cast<unsigned char>(bytes_[i]);
        }
        bytes_.remove_prefix(size);
        return true;
    }

    bool byteString(std::string& value) {
        std::uint64_t length = 0;
        if (!integer(length, 4) || bytes_.size() < length) {
            return false;
        }
        value.assign(bytes_.substr(0, length));
        bytes_.remove_prefix(length);
        return true;
    }

    bool atEnd() const { return bytes_.empty(); }

private:
    std::string_view bytes_;
};

} // namespace

std::string encode(const XpcDictionary& message) {
    std::string payload;
    appendInteger(payload, message.messageId(), 8);
    appendInteger(payload, message.isReply() ? kReplyFlag : 0, 1);
    appendInteger(payload, message.entries().size(), 4);
    for (const auto& [key, value] : message.entries()) {
        appendBytes(payload, key);
        appendBytes(payload, value);
    }
    if (payload.size() > kMaxFramePayload) {
        // Empty stands for failure and cannot be mistaken for a frame, as even a message without
        // entries takes 17 bytes.
        return {};
    }
    std::string frame;
    appendInteger(frame, payload.size(), 4);
    return frame + payload;
}

std::string greeting() {
    return encode(XpcDictionary());
}

bool isGreeting(const XpcDictionary& message) {
    return message.messageId() == 0 && !message.isReply() && message.entries().empty();
}

bool decodePayload(std::string_view payload, XpcDictionary& message, std::string& error) {
    PayloadReader reader(payload);
    std::uint64_t messageId = 0;
    std::uint64_t flags = 0;
    std::uint64_t count = 0;
    if (!reader.integer(messageId, 8) || !reader.integer(flags, 1) || !reader.integer(count, 4)) {
        error = "truncated header";
        return false;
    }
    // Any bit but the lowest is refused, so 0x03 fails although its reply bit is set.
    if ((flags & ~std::uint64_t{kReplyFlag}) != 0) {
        error = "unknown flags";
        return false;
    }
    // Built aside, so the caller's message is untouched when decoding fails.
    XpcDictionary decoded;
    decoded.setMessageId(messageId);
    decoded.setReply((flags & kReplyFlag) != 0);
    // A count larger than the payload holds stops at the first missing entry; nothing is reserved
    // from it beforehand.
    for (std::uint64_t i = 0; i < count; ++i) {
        std::string key;
        std::string value;
        if (!reader.byteString(key) || !reader.byteString(value)) {
            error = "truncated entry";
            return false;
        }
        // Without this check setData() would silently let the later value win.
        if (decoded.contains(key)) {
            error = "repeated key";
            return false;
        }
        decoded.setData(key, std::move(value));
    }
    if (!reader.atEnd()) {
        error = "trailing bytes";
        return false;
    }
    message = std::move(decoded);
    return true;
}

std::size_t payloadLength(std::string_view prefix) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < kLengthPrefixSize; ++i) {
        // The cast keeps bytes from 0x80 up from being sign-extended into the higher bits. The
        // caller must pass at least kLengthPrefixSize bytes.
        length = (length << 8) | static_cast<unsigned char>(prefix[i]);
    }
    return length;
}

} // namespace xpcframe
