// The frame format: what goes in comes out, strictly, within the maximum;
// and a seeded mutation run of the frame decoder.
#include "Platform/Xpc/XpcFrame.h"
#include "Platform/Xpc/XpcFrameBuffer.h"

#include <gtest/gtest.h>
#include <random>

using namespace std::string_literals;

namespace {

// Compares the message identifier and reply flag as well as the entries, since all three travel in
// the frame.
bool same(const XpcDictionary& a, const XpcDictionary& b) {
    return a.entries() == b.entries() && a.messageId() == b.messageId() &&
           a.isReply() == b.isReply();
}

// Feeds `bytes` in chunks of random size; every dictionary that comes out.
XpcFrameBuffer::Result feed(const std::string& bytes, std::mt19937& random,
                            std::vector<XpcDictionary>& messages) {
    XpcFrameBuffer buffer;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // From 1 to 64 bytes, so chunk borders can fall inside a length, a header or a value. Near
        // the end substr gives just what is left.
        const std::size_t chunk = 1 + random() % 64;
        buffer.append(std::string_view(bytes).substr(at, chunk));
        at += chunk;
        XpcDictionary message;
        std::string error;
        // One chunk can complete several small frames, so the buffer is drained before more is
        // added.
        for (auto result = buffer.next(message, error); result != XpcFrameBuffer::Result::NeedMore;
             result = buffer.next(message, error)) {
            // Ends the feeding, but messages decoded before the bad frame stay in the list.
            if (result == XpcFrameBuffer::Result::Malformed) {
                return result;
            }
            messages.push_back(message);
        }
    }
    // Also the result when the bytes stop in the middle of a frame: a cut-off end is not an error,
    // only unfinished.
    return XpcFrameBuffer::Result::NeedMore;
}

// The order matters: the mutation test draws from the first two only, which keeps the 70000-byte
// message out of its 3000 rounds.
std::vector<XpcDictionary> samples() {
    XpcDictionary empty;
    XpcDictionary reply;
    // Every byte is different and the top bit is set, so a swapped byte order or a lost sign bit
    // would show.
    reply.setMessageId(0xfedcba9876543210ull);
    reply.setReply(true);
    reply.setData("response", "\x08\x00\x12\x04\x08\x01\x10\x00"s);
    XpcDictionary binary;
    binary.setMessageId(3);
    binary.setData("", "");
    // The s suffix keeps the zero bytes, at which a plain C string would end.
    binary.setData("\x00key\xff"s, "\x00\x00\x00\x05"s);
    // Too long for a 16-bit length, and spread over more than a thousand chunks when fed.
    binary.setData("request", std::string(70000, '\x08'));
    return {empty, reply, binary};
}

TEST(XpcFrameTest, DictionariesSurviveTheWireInAnyChunking) {
    std::mt19937 random(1);
    std::string stream;
    for (const auto& sample : samples()) {
        stream += xpcframe::encode(sample);
    }
    std::vector<XpcDictionary> received;
    ASSERT_EQ(feed(stream, random, received), XpcFrameBuffer::Result::NeedMore);
    ASSERT_EQ(received.size(), samples().size());
    for (std::size_t i = 0; i < received.size(); ++i) {
        EXPECT_TRUE(same(received[i], samples()[i])) << i;
    }
}

TEST(XpcFrameTest, TheMaximumHoldsOnBothSides) {
    // Header 13 bytes, entry "k" 4 + 1 + 4: the value fills the payload exactly.
    XpcDictionary largest;
    largest.setData("k", std::string(xpcframe::kMaxFramePayload - 22, 'v'));
    const std::string frame = xpcframe::encode(largest);
    ASSERT_EQ(frame.size(), xpcframe::kLengthPrefixSize + xpcframe::kMaxFramePayload);
    XpcFrameBuffer buffer;
    buffer.append(frame);
    XpcDictionary decoded;
    std::string error;
    EXPECT_EQ(buffer.next(decoded, error), XpcFrameBuffer::Result::Message);

    // One byte more than fits: 13 + 9 + (maximum - 21) is the maximum plus 1, and encode answers
    // with an empty string.
    largest.setData("k", std::string(xpcframe::kMaxFramePayload - 21, 'v'));
    EXPECT_TRUE(xpcframe::encode(largest).empty());
    XpcFrameBuffer oversized;
    oversized.append("\x00\x10\x00\x01"s); // refused before any payload arrives
    EXPECT_EQ(oversized.next(decoded, error), XpcFrameBuffer::Result::Malformed);
}

TEST(XpcFrameTest, PayloadsAreDecodedStrictly) {
    // Eight bytes of message identifier and one of flags. The four-byte entry count that completes
    // the 13-byte header is left to each case, so that it can disagree with the entries.
    const std::string header = std::string(8, '\0') + "\x00"s;
    // Key length, key, value length, value: 10 bytes in all.
    const std::string entry = "\x00\x00\x00\x01"s + "k" + "\x00\x00\x00\x01"s + "v";
    const struct {
        const char* name;
        std::string payload;
    } cases[] = {
        {"repeated key", header + "\x00\x00\x00\x02"s + entry + entry},
        {"fewer entries than counted", header + "\x00\x00\x00\x02"s + entry},
        {"more bytes than counted", header + "\x00\x00\x00\x00"s + entry},
        {"unknown flag", std::string(8, '\0') + "\x80"s + "\x00\x00\x00\x00"s},
        {"header cut short", std::string(12, '\0')},
    };
    for (const auto& entryCase : cases) {
        XpcDictionary message;
        std::string error;
        EXPECT_FALSE(xpcframe::decodePayload(entryCase.payload, message, error)) << entryCase.name;
        EXPECT_FALSE(error.empty()) << entryCase.name;
    }
    // The same header and entry with the right count are accepted, so the refusals above come from
    // the one thing each case gets wrong.
    XpcDictionary message;
    std::string error;
    EXPECT_TRUE(xpcframe::decodePayload(header + "\x00\x00\x00\x01"s + entry, message, error));
    EXPECT_EQ(message.data("k"), "v");
}

TEST(XpcFrameTest, MutatedFramesDecodeToWhatTheyReencodeToOrAreRefused) {
    // A fixed seed makes a failure repeatable. The edits and the chunk sizes in feed draw from
    // this one generator, so an added draw changes all the rounds after it.
    std::mt19937 random(20261217);
    const auto corpus = samples();
    int decoded = 0;
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = xpcframe::encode(corpus[random() % 2]);
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int edit = 0; edit < edits; ++edit) {
            const std::size_t at = random() % bytes.size();
            // Flips one bit, inserts a random byte or removes one. Insertions and removals shift
            // what follows, so lengths no longer match their data.
            switch (random() % 3) {
            case 0:
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
                break;
            case 1:
                bytes.insert(at, 1, static_cast<char>(random()));
                break;
            default:
                bytes.erase(at, 1);
                break;
            }
            // The next edit takes a remainder by the size, which must not be zero.
            if (bytes.empty()) {
                bytes = "x";
            }
        }
        std::vector<XpcDictionary> messages;
        const auto result = feed(bytes, random, messages);
        refused += result == XpcFrameBuffer::Result::Malformed;
        // What the decoder accepts, even ahead of a refused frame, must encode again to exactly
        // one equal message; otherwise it would let through something the encoder cannot express.
        for (const auto& message : messages) {
            ++decoded;
            std::vector<XpcDictionary> again;
            ASSERT_EQ(feed(xpcframe::encode(message), random, again),
                      XpcFrameBuffer::Result::NeedMore);
            ASSERT_EQ(again.size(), 1u);
            EXPECT_TRUE(same(again.front(), message));
        }
    }
    // Guards against an empty success: if nearly every mutant went the same way, the checks above
    // would hardly have run.
    EXPECT_GT(decoded, 100);
    EXPECT_GT(refused, 100);
}

} // namespace
