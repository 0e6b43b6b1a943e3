// The helper's side of the envelope, against the real helper on its socket.
#include "tests/Helper/Channel/ChannelPeer.h"
#include "tests/support/helper/HelperProcess.h"

#include <gtest/gtest.h>
#include <mutex>
#include <vector>

using namespace std::string_literals;

namespace {

// The s suffix makes a string of two bytes. Taken as a plain C string, the literal would end at
// its zero byte and leave only the truncated field that a later case expects to go unanswered.
const std::string kVersionRequest = "\x08\x00"s;

class HelperEnvelopeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(helper.start()); }

    HelperProcess helper;
    // Declared after the helper because its initializer asks the helper for the socket path; it is
    // also destroyed first. The peer is built, and its connection resumed, before SetUp starts the
    // helper, so messages may be sent only from the test bodies.
    ChannelPeer peer{helper.socketPath()};
};

TEST_F(HelperEnvelopeTest, VersionRequestIsAnsweredWithTheEightBytes) {
    const auto reply = peer.send(ChannelPeer::dictionary(kVersionRequest));
    ASSERT_TRUE(ChannelPeer::response(reply));
    EXPECT_TRUE(reply.get()->isReply());
    EXPECT_EQ(reply.get()->entries().size(), 1u);
    // In protobuf's wire format, 08 00 is field 1 with value 0, 12 04 opens field 2 with four
    // bytes, and those hold field 1 as 1 and field 2 as 0: 2 + 2 + 4 = 8 bytes. Comparing raw
    // bytes also catches a changed encoding that would still parse.
    EXPECT_EQ(reply.get()->data("response"), "\x08\x00\x12\x04\x08\x01\x10\x00"s);
}

TEST_F(HelperEnvelopeTest, IdleHelperAnswersPathesStatusAndDisconnect) {
    kavrin::XPCRequest pathes = ChannelPeer::request(kavrin::PATHES);
    pathes.mutable_pathes()->set_ovpnpath("/usr/sbin/openvpn");
    pathes.mutable_pathes()->set_pppdpath("/usr/sbin/pppd");

    const auto pathesReply = peer.ask(pathes);
    ASSERT_TRUE(pathesReply);
    EXPECT_EQ(pathesReply->type(), kavrin::PATHES);
    EXPECT_EQ(pathesReply->pathes().status(), kavrin::OK);

    const auto status = peer.ask(ChannelPeer::request(kavrin::STATUS));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->type(), kavrin::STATUS);
    EXPECT_EQ(status->status().status(), kavrin::DISCONNECTED);
    EXPECT_FALSE(status->status().has_server());

    // With no connection to end, Disconnect still answers OK.
    const auto disconnect = peer.ask(ChannelPeer::request(kavrin::DISCONNECT));
    ASSERT_TRUE(disconnect);
    EXPECT_EQ(disconnect->type(), kavrin::DISCONNECT);
    EXPECT_EQ(disconnect->disconnect().status(), kavrin::OK);
}

TEST_F(HelperEnvelopeTest, UnanswerableDictionariesGetNoReplyAndThePeerIsServedOn) {
    struct Case {
        const char* name;
        XpcDictionary message;
        const char* logLine;
    };
    XpcDictionary noRequest;
    // The bytes are a valid request, so only the wrong key can keep it from being answered.
    noRequest.setData("other", kVersionRequest);
    const Case cases[] = {
        {"no request entry", noRequest, "Size: 0"},
        {"empty request", ChannelPeer::dictionary(""), "Size: 0"},
        {"truncated field", ChannelPeer::dictionary("\x08"s), "ERROR: "},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Taken anew for each case: the first two expect the same log text, and without a fresh
        // mark the second would be satisfied by the line of the first.
        const std::size_t mark = helper.lineCount();
        const auto unanswered = peer.send(entry.message);
        const auto version = peer.send(ChannelPeer::dictionary(kVersionRequest));
        // Replies leave in the order of the requests: once the later one is
        // here, an answer to the earlier one would have been here first.
        ASSERT_TRUE(ChannelPeer::response(version));
        EXPECT_EQ(unanswered.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
        EXPECT_TRUE(helper.waitForLine(entry.logLine, mark));
    }
}

TEST_F(HelperEnvelopeTest, ExtraKeysBesideTheRequestAreIgnored) {
    XpcDictionary message = ChannelPeer::dictionary(kVersionRequest);
    // These bytes would parse as a request of type 2, so the VERSION type in the answer shows
    // which entry was read.
    message.setData("extra", "\x08\x02"s);
    message.setData("zzz", "");
    const auto reply = peer.send(message);
    const auto response = ChannelPeer::response(reply);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->type(), kavrin::VERSION);
    EXPECT_EQ(reply.get()->entries().size(), 1u);
}

TEST_F(HelperEnvelopeTest, RequestsSentBackToBackAreAnsweredInOrder) {
    const kavrin::Type sent[] = {kavrin::STATUS, kavrin::VERSION, kavrin::DISCONNECT,
                                 kavrin::VERSION, kavrin::STATUS};
    std::mutex mutex;
    std::vector<kavrin::Type> answered;
    std::vector<std::shared_future<ChannelPeer::Reply>> replies;
    for (const kavrin::Type type : sent) {
        auto promise = std::make_shared<std::promise<ChannelPeer::Reply>>();
        replies.push_back(promise->get_future().share());
        // Sent on the connection itself rather than through send, because futures show that
        // replies came but not in which order; the callback records the order.
        peer.connection().sendWithReply(
            ChannelPeer::dictionary(kavrin::protocol::serialize(ChannelPeer::request(type))),
            [&, promise](const ChannelPeer::Reply& reply) {
                kavrin::XPCResponse response;
                std::string error;
                if (reply && kavrin::protocol::parse(reply->data("response"), response, error)) {
                    std::lock_guard lock(mutex);
                    answered.push_back(response.type());
                }
                // Set only after the type is recorded. Once the futures below are ready, the
                // callbacks have finished with the vector and it can be read without the lock.
                promise->set_value(reply);
            });
    }
    for (const auto& reply : replies) {
        ASSERT_TRUE(ChannelPeer::response(reply));
    }
    EXPECT_EQ(answered, std::vector<kavrin::Type>(std::begin(sent), std::end(sent)));
}

} // namespace
