// A seeded mutation run of the request decoder: whatever bytes arrive under
// "request", the processor answers exactly the requests that decode, once,
// with a reply of the same type, and nothing else.
#include "Helper/MessageProcessor/MessageProcessor.h"
#include "Helper/VPNConnectionManager/VPNConnectionManager.h"
#include "Shared/Protocol/MessageCodec.h"
#include "tests/support/roads/FailingRoad.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// Takes the place of a client's connection: what the processor sends is kept in order and cancels
// are counted, so a round can be judged without a socket.
class RecordingPeer : public XpcPeerConnection {
public:
    void send(const XpcDictionary& message) override { sent.push_back(message); }
    void cancel() override { ++cancels; }

    std::vector<XpcDictionary> sent;
    int cancels = 0;
};

// One valid encoding for each type from 0 to 4. The index equals the type number, so the fields
// set on requests[1] and requests[3] belong to types 1 and 3.
std::vector<std::string> seeds() {
    std::vector<kavrin::XPCRequest> requests(5);
    for (int type = 0; type < 5; ++type) {
        requests[type].set_type(static_cast<kavrin::Type>(type));
    }
    requests[1].mutable_pathes()->set_ovpnpath("/usr/sbin/openvpn");
    requests[1].mutable_pathes()->set_pppdpath("/usr/sbin/pppd");
    kavrin::Server* server = requests[3].mutable_connect();
    server->set_id(3);
    server->set_country("Chile");
    server->set_name("Santiago");
    server->set_dns("198.51.100.7");
    server->set_port(1723);
    server->set_protocol(kavrin::PPTP);
    server->set_login("carol");
    server->set_password("pa55");
    std::vector<std::string> encoded;
    for (const auto& request : requests) {
        encoded.push_back(kavrin::protocol::serialize(request));
    }
    return encoded;
}

// Applies one to four random edits to its own copy, so the corpus stays intact. Each edit draws a
// position and then an operation: flip a bit, insert a byte, erase a byte or truncate.
std::string mutate(std::string bytes, std::mt19937& random) {
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int edit = 0; edit < edits; ++edit) {
        // The test for empty avoids a modulo by zero. Position 0 is still valid for an insert, so
        // a string cut to nothing can grow again.
        const std::size_t at = bytes.empty() ? 0 : random() % bytes.size();
        switch (random() % 4) {
        case 0:
            if (!bytes.empty()) {
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
            }
            break;
        case 1:
            bytes.insert(at, 1, static_cast<char>(random()));
            break;
        case 2:
            if (!bytes.empty()) {
                bytes.erase(at, 1);
            }
            break;
        default:
            // The position is below the size of a non-empty string, so this drops at least one
            // byte, and position 0 drops them all.
            bytes.resize(at);
            break;
        }
    }
    return bytes;
}

TEST(RequestFuzzTest, OnlyDecodableRequestsAreAnsweredOnceWithTheirOwnType) {
    VPNRoads roads;
    roads.pptp = std::make_unique<FailingRoad>();
    roads.l2tp = std::make_unique<FailingRoad>();
    roads.openvpn = std::make_unique<FailingRoad>();
    VPNConnectionManager manager(std::move(roads));
    MessageProcessor processor(manager);
    const auto corpus = seeds();
    // The seed is fixed and the standard defines this generator's sequence, so the round number in
    // a failure names the same bytes on the next run.
    std::mt19937 random(20261217);
    int answered = 0;
    for (int round = 0; round < 4000; ++round) {
        const std::string bytes = mutate(corpus[random() % corpus.size()], random);
        XpcDictionary message;
        message.setMessageId(static_cast<std::uint64_t>(round) + 1);
        message.setData("request", bytes);
        RecordingPeer peer;
        processor.processMessage(message, peer);

        kavrin::XPCRequest request;
        std::string error;
        // The codec's own parser decides what the processor should have done. Empty bytes count as
        // undecodable without asking it.
        const bool decodes = !bytes.empty() && kavrin::protocol::parse(bytes, request, error);
        // Being fatal, this also guards sent.front() below, which needs one message to be there.
        ASSERT_EQ(peer.sent.size(), decodes ? 1u : 0u) << "round " << round;
        ASSERT_EQ(peer.cancels, 0);
        if (!decodes) {
            continue;
        }
        ++answered;
        const XpcDictionary& reply = peer.sent.front();
        EXPECT_TRUE(reply.isReply());
        EXPECT_EQ(reply.messageId(), message.messageId());
        kavrin::XPCResponse response;
        ASSERT_TRUE(kavrin::protocol::parse(reply.data("response"), response, error)) << error;
        EXPECT_EQ(response.type(), request.type());
    }
    // The run must exercise both sides, or it proves little.
    EXPECT_GT(answered, 100);
    // Of 4000 rounds, fewer than 3900 answered means that more than 100 inputs were refused.
    EXPECT_LT(answered, 3900);
}

} // namespace
