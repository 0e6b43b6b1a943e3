/*
 * Feeds request dictionaries to the message processor and checks its replies, its log lines and
 * the state of the connection manager behind it. Most tests call exchange, which wraps a request
 * in a message and passes it to deliver; deliver hands it to the processor with a recording peer
 * and decodes what that peer was sent. The processor works on the manager inside roads_, so a test
 * can set up failures there beforehand or read the manager's state afterwards. The roads are test
 * ones, whose outcome a test sets through their fields.
 */
#include "Helper/MessageProcessor/MessageProcessor.h"
#include "HelperPrograms.h"

#include "Shared/Protocol/MessageCodec.h"
#include "tests/support/files/TestFolder.h"
#include "tests/support/log/CapturedLog.h"
#include "tests/support/protocol/SameMessage.h"
#include "tests/support/roads/TestRoad.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace {

namespace fs = std::filesystem;
using kavrin::testing::sameMessage;

// Keeps what the processor sends, in order, so that a test can tell no reply from one or several,
// and notes whether the processor cancelled the connection.
class RecordingPeer : public XpcPeerConnection {
public:
    void send(const XpcDictionary& message) override { sent.push_back(message); }
    void cancel() override { cancelled = true; }

    std::vector<XpcDictionary> sent;
    bool cancelled = false;
};

class MessageProcessorTest : public ::testing::Test {
protected:
    // Sends `bytes` as the "request" of a fresh message; answers the decoded
    // "response" of the one reply, if one was sent.
    std::optional<kavrin::XPCResponse> exchange(const std::string& bytes) {
        XpcDictionary message;
        // A new id for each message, starting at 1, lets deliver tell this request's reply from
        // one that repeats an earlier id.
        message.setMessageId(++lastId_);
        message.setData("request", bytes);
        return deliver(message);
    }

    // Also checks that the reply names the type of its request. A missing reply is passed on as
    // nullopt and is left for the caller to judge.
    std::optional<kavrin::XPCResponse> exchange(const kavrin::XPCRequest& request) {
        auto response = exchange(kavrin::protocol::serialize(request));
        if (response) {
            EXPECT_EQ(response->type(), request.type());
        }
        return response;
    }

    std::optional<kavrin::XPCResponse> deliver(const XpcDictionary& message) {
        // The peer keeps replies from earlier exchanges, so a new one shows as growth of the list.
        // This relies on the processor answering before processMessage returns; a later reply
        // would be taken for none.
        const size_t before = peer_.sent.size();
        processor_.processMessage(message, peer_);
        if (peer_.sent.size() == before) {
            return std::nullopt;
        }
        // Growth by more than one means that a single request was answered twice, which fails here
        // even though the last reply is still decoded.
        EXPECT_EQ(peer_.sent.size(), before + 1);
        const XpcDictionary& reply = peer_.sent.back();
        EXPECT_TRUE(reply.isReply());
        EXPECT_EQ(reply.messageId(), message.messageId());
        // The reply may hold nothing beside "response", so a key added to it by accident is
        // noticed.
        EXPECT_EQ(reply.entries().size(), 1u);
        kavrin::XPCResponse response;
        std::string error;
        EXPECT_TRUE(kavrin::protocol::parse(reply.data("response"), response, error)) << error;
        return response;
    }

    static kavrin::XPCRequest request(kavrin::Type type) {
        kavrin::XPCRequest request;
        request.set_type(type);
        return request;
    }

    static kavrin::XPCRequest connectRequest(const kavrin::Server& server) {
        auto connect = request(kavrin::CONNECT);
        *connect.mutable_connect() = server;
        return connect;
    }

    // What Status answers for `server`: every field but the credentials.
    static kavrin::Server withoutCredentials(kavrin::Server server) {
        // A server without credentials would make the comparison pass even if Status gave them
        // away, so both must be set before they are blanked.
        EXPECT_FALSE(server.login().empty());
        EXPECT_FALSE(server.password().empty());
        server.set_login("");
        server.set_password("");
        return server;
    }

    // Must stay declared before processor_, which is built from its manager: members are
    // initialised in the order of their declaration.
    TestRoads roads_;
    MessageProcessor processor_{roads_.manager};
    RecordingPeer peer_;
    CapturedLog log_;

private:
    uint64_t lastId_ = 0;
};

TEST_F(MessageProcessorTest, VersionReplyIsTheEightKnownBytes) {
    XpcDictionary message;
    message.setMessageId(41);
    // The length is given because the second byte is zero; without it the string would end after
    // one byte and the request would be cut short.
    message.setData("request", std::string("\x08\x00", 2));
    processor_.processMessage(message, peer_);

    ASSERT_EQ(peer_.sent.size(), 1u);
    // Compares raw bytes instead of a decoded message, so a change of encoding fails even when
    // this code's own parser would still read it.
    EXPECT_EQ(peer_.sent[0].data("response"), std::string("\x08\x00\x12\x04\x08\x01\x10\x00", 8));
    EXPECT_TRUE(peer_.sent[0].isReply());
    EXPECT_EQ(peer_.sent[0].messageId(), 41u);
    EXPECT_TRUE(log_.has("Size: 2"));
    EXPECT_FALSE(peer_.cancelled);
}

TEST_F(MessageProcessorTest, UndecodableRequestsGetNoReplyAndTheNextIsServed) {
    // A missing key and an empty value both count as size 0 and log no error, while bytes that are
    // present but do not decode do log one. None of them gets a reply.
    const struct {
        const char* name;
        std::optional<std::string> request;
        const char* sizeLine;
        bool logsError;
    } cases[] = {
        {"no request key", std::nullopt, "Size: 0", false},
        {"empty request", std::string(), "Size: 0", false},
        {"truncated field", std::string("\x08", 1), "Size: 1", true},
        {"unknown type", std::string("\x08\x07", 2), "Size: 2", true},
        {"not protocol buffers", std::string("\xff\xff\xff", 3), "Size: 3", true},
    };
    for (const auto& c : cases) {
        // Two rows expect "Size: 0"; without clearing, the first row's line would satisfy the
        // second.
        log_.clear();
        XpcDictionary message;
        message.setMessageId(5);
        // Leaves the key out altogether for nullopt, which is a different message from one whose
        // "request" is an empty string.
        if (c.request) {
            message.setData("request", *c.request);
        }
        message.setData("other", "ignored");
        EXPECT_FALSE(deliver(message)) << c.name;
        EXPECT_TRUE(log_.has(c.sizeLine)) << c.name;
        const auto lines = log_.lines();
        const bool loggedError = std::any_of(lines.begin(), lines.end(), [](const auto& line) {
            return line.rfind("ERROR: ", 0) == 0;
        });
        EXPECT_EQ(loggedError, c.logsError) << c.name;

        // Sent to the same processor and peer, so it shows that the bad request neither stopped
        // the service nor upset its state.
        const auto next = exchange(request(kavrin::VERSION));
        ASSERT_TRUE(next) << c.name;
        EXPECT_EQ(next->version().majorversion(), 1);
    }
}

TEST_F(MessageProcessorTest, ExtraKeysAreIgnored) {
    XpcDictionary message;
    message.setMessageId(3);
    message.setData("request", kavrin::protocol::serialize(request(kavrin::STATUS)));
    message.setData("response", "not for the helper");
    // These bytes are a valid Version request, as sent in the first test. A Status answer below
    // therefore proves that the processor read "request" and not this key.
    message.setData("extra", std::string("\x08\x00", 2));
    const auto response = deliver(message);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status().status(), kavrin::DISCONNECTED);
}

// The paths are run as root with arguments of the peer's choosing: only the
// packaged programs are taken, through any link to them (the application's
// resources are links), and a refused request changes nothing.
TEST_F(MessageProcessorTest, PathesTakesOnlyPathsToThePackagedPrograms) {
    const TestFolder folder;
    // The two entries are opposites: the link leads to the packaged pppd and is accepted, while
    // the copy has openvpn's very contents and is refused. What counts is where a path leads, not
    // what the file holds.
    fs::create_symlink(kPppdProgram, folder / "pppd");
    fs::copy_file(kOpenVPNProgram, folder / "openvpn");
    const struct {
        std::string ovpn, pppd;
        bool taken;
    } cases[] = {
        {kOpenVPNProgram, kPppdProgram, true},
        {kOpenVPNProgram, (folder / "pppd").string(), true},
        {kOpenVPNProgram, "/usr/bin/rm", false},
        {kOpenVPNProgram, "/usr/bin/xargs", false},
        {(folder / "openvpn").string(), kPppdProgram, false},
        {"/usr/bin/rm", kPppdProgram, false},
        {kOpenVPNProgram, "pppd", false},
        {"", "", false},
        // /proc's links lead wherever their process moves them.
        {kOpenVPNProgram, std::string("/proc/self/root") + kPppdProgram, false},
        {kOpenVPNProgram, "/" + std::string(5000, 'p'), false},
    };
    // The last accepted pair, which the manager must still hold after a refusal. The second row
    // leaves the link's own path in pppdTaken, not its target, and the refused rows after it must
    // not change that.
    std::string ovpnTaken, pppdTaken;
    for (const auto& c : cases) {
        // The last row's path is over 5000 characters long, so the trace shows just its first 100.
        SCOPED_TRACE(c.ovpn + " " + c.pppd.substr(0, 100));
        log_.clear();
        auto pathes = request(kavrin::PATHES);
        pathes.mutable_pathes()->set_ovpnpath(c.ovpn);
        pathes.mutable_pathes()->set_pppdpath(c.pppd);
        const auto response = exchange(pathes);
        ASSERT_TRUE(response);
        // The pair is judged as a whole: a good openvpn path beside a bad pppd path is refused,
        // and neither is stored.
        EXPECT_EQ(response->pathes().status(), c.taken ? kavrin::OK : kavrin::FAIL);
        if (c.taken) {
            ovpnTaken = c.ovpn;
            pppdTaken = c.pppd;
        }
        EXPECT_EQ(roads_.manager.ovpnPath(), ovpnTaken);
        EXPECT_EQ(roads_.manager.pppdPath(), pppdTaken);
        EXPECT_EQ(log_.mentions("Refused the program paths"), !c.taken);
        // The path is logged as it was sent, for refused requests too.
        EXPECT_TRUE(log_.has("PPPD binary path: " + c.pppd));
    }
}

TEST_F(MessageProcessorTest, StatusFollowsConnectAndDisconnect) {
    auto status = exchange(request(kavrin::STATUS));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status().status(), kavrin::DISCONNECTED);
    EXPECT_FALSE(status->status().has_server());

    const auto server = makeServer(kavrin::UDP, "203.0.113.9");
    const auto connect = exchange(connectRequest(server));
    ASSERT_TRUE(connect);
    EXPECT_EQ(connect->connect().status(), kavrin::OK);
    EXPECT_EQ(connect->connect().extstatus(), kavrin::Success);
    // The line shows the protocol as its number in the enum, so UDP appears as 3; the port 1194
    // comes from makeServer's message.
    EXPECT_TRUE(log_.has("Connecting to 203.0.113.9:1194 by protocol 3"));

    status = exchange(request(kavrin::STATUS));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status().status(), kavrin::CONNECTED);
    ASSERT_TRUE(status->status().has_server());
    // Connect was sent with the login and password, yet Status must return the server without them
    // and otherwise unchanged.
    EXPECT_TRUE(sameMessage(status->status().server(), withoutCredentials(server)));

    const auto disconnect = exchange(request(kavrin::DISCONNECT));
    ASSERT_TRUE(disconnect);
    EXPECT_EQ(disconnect->disconnect().status(), kavrin::OK);
    status = exchange(request(kavrin::STATUS));
    EXPECT_EQ(status->status().status(), kavrin::DISCONNECTED);
    EXPECT_FALSE(status->status().has_server());
}

TEST_F(MessageProcessorTest, StatusCarriesAServerLeftWithoutAWorker) {
    // What an unconfirmed L2TP teardown leaves: Disconnected, with the server.
    const auto server = makeServer(kavrin::L2TP);
    // Sets the server straight on the manager without any Connect, so no road is up. Status has to
    // report the server and the connection state independently of each other.
    roads_.manager.setConnectedServer(server);
    const auto status = exchange(request(kavrin::STATUS));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status().status(), kavrin::DISCONNECTED);
    EXPECT_TRUE(sameMessage(status->status().server(), withoutCredentials(server)));
}

TEST_F(MessageProcessorTest, FailuresAreAnsweredWithFail) {
    roads_.pptp->comesUp = false;
    // The road's own failure reason has to come through to the reply's extended status, beside the
    // plain FAIL.
    roads_.pptp->failureStatus = kavrin::AuthFailed;
    const auto connect = exchange(connectRequest(makeServer(kavrin::PPTP)));
    ASSERT_TRUE(connect);
    EXPECT_EQ(connect->connect().status(), kavrin::FAIL);
    EXPECT_EQ(connect->connect().extstatus(), kavrin::AuthFailed);

    roads_.l2tp->teardownSucceeds = false;
    // The Connect has to succeed first, also right after the failed PPTP one, so that the
    // Disconnect below has a connection whose teardown can fail.
    ASSERT_EQ(exchange(connectRequest(makeServer(kavrin::L2TP)))->connect().status(), kavrin::OK);
    const auto disconnect = exchange(request(kavrin::DISCONNECT));
    ASSERT_TRUE(disconnect);
    EXPECT_EQ(disconnect->disconnect().status(), kavrin::FAIL);
}

TEST_F(MessageProcessorTest, NoLineCarriesThePassword) {
    exchange(connectRequest(makeServer(kavrin::TCP)));
    // Status is asked as well as Connect because it handles the stored server, password included,
    // when it builds its answer.
    exchange(request(kavrin::STATUS));
    for (const auto& line : log_.lines()) {
        EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    }
}

} // namespace
