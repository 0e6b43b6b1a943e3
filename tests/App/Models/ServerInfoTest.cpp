/*
 * Checks how a server entry from the service's JSON becomes a ServerInfo, and how that converts to
 * and from the message sent to the helper. The parameterised tests run one body over a table, so a
 * new rule for numbers or protocols needs only a new row. The remaining tests cover absent texts,
 * the credentials that a ServerInfo does not carry, and the log form.
 */
#include "App/Source/Models/VPN/ServerInfo.h"
#include "Shared/Protocol/MessageCodec.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

// Text that does not parse gives an empty object, not an error, so a typing mistake in a case
// shows up as default values.
QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

struct DictionaryCase {
    const char* json;
    int32_t serverId;
    int32_t port;
    VPNProtocol protocol;
};

class ServerInfoFromDictionary : public ::testing::TestWithParam<DictionaryCase> {};

TEST_P(ServerInfoFromDictionary, ReadsIntegersAndProtocolByTheServiceRules) {
    const DictionaryCase& c = GetParam();
    const ServerInfo info = ServerInfo::initWithDictionary(object(c.json));
    EXPECT_EQ(info.serverId(), c.serverId) << c.json;
    EXPECT_EQ(info.port(), c.port) << c.json;
    EXPECT_EQ(info.protocol(), c.protocol) << c.json;
}

// Numbers lose their fraction towards zero (17.9 gives 17, -3.7 gives -3), and texts are read up
// to the first character that does not fit ("  -12x" gives -12, "x12" gives 0). Values beyond 32
// bits stop at the limits, as 99999999999 does at INT32_MAX. Protocol names must match exactly in
// lower case: "UDP", "Pptp" and " udp" all fall back to TCP.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerInfoFromDictionary,
    ::testing::Values(
        DictionaryCase{R"({"id":"17","port":1194,"protocol":"udp"})", 17, 1194, VPNProtocol::UDP},
        DictionaryCase{R"({"id":17.9,"port":"443","protocol":"tcp"})", 17, 443, VPNProtocol::TCP},
        DictionaryCase{R"({"id":-3.7,"port":"  +80","protocol":"pptp"})", -3, 80,
                       VPNProtocol::PPTP},
        DictionaryCase{R"({"id":"  -12x","port":"1194abc","protocol":"l2tp"})", -12, 1194,
                       VPNProtocol::L2TP},
        DictionaryCase{R"({"id":"x12","port":"abc1194","protocol":"UDP"})", 0, 0, VPNProtocol::TCP},
        DictionaryCase{R"({"id":true,"port":null,"protocol":"Pptp"})", 0, 0, VPNProtocol::TCP},
        DictionaryCase{R"({"id":"99999999999","port":-1e12,"protocol":" udp"})", INT32_MAX,
                       INT32_MIN, VPNProtocol::TCP},
        DictionaryCase{R"({})", 0, 0, VPNProtocol::TCP}));

TEST(ServerInfo, KeepsTextsUnchangedAndLeavesMissingOnesAbsent) {
    const ServerInfo full = ServerInfo::initWithDictionary(
        object(R"({"country":"switzerland","name":"Zürich 1","dns":"10.77.0.1"})"));
    EXPECT_EQ(full.country(), QStringLiteral("switzerland"));
    EXPECT_EQ(full.name(), QStringLiteral("Zürich 1"));
    EXPECT_EQ(full.dns(), QStringLiteral("10.77.0.1"));

    // The number 42 is not converted to a text: a name of the wrong type counts as absent. isNull
    // is used because it tells an absent text from an empty one.
    const ServerInfo bare = ServerInfo::initWithDictionary(object(R"({"id":"17","name":42})"));
    EXPECT_TRUE(bare.country().isNull());
    EXPECT_TRUE(bare.name().isNull());
    EXPECT_TRUE(bare.dns().isNull());
}

struct TableRow {
    VPNProtocol code;
    kavrin::Protocol wire;
    const char* logText;
};

class ProtocolTable : public ::testing::TestWithParam<TableRow> {};

TEST_P(ProtocolTable, ConvertsBothWaysThroughServerMessages) {
    const TableRow& row = GetParam();
    EXPECT_EQ(static_cast<int>(toXpcProtocol(row.code)), static_cast<int>(row.wire));
    EXPECT_EQ(fromXpcProtocol(row.wire), row.code);

    kavrin::Server server;
    server.set_id(7);
    server.set_country("germany");
    server.set_name("Köln 2");
    server.set_dns("10.77.0.1");
    server.set_port(1194);
    server.set_protocol(row.wire);
    // The credentials are set so that their absence from the converted message below proves that
    // ServerInfo drops them.
    server.set_login("someone");
    server.set_password("secret");

    const ServerInfo info = ServerInfo::initWithServer(server);
    EXPECT_EQ(info.protocol(), row.code);
    EXPECT_EQ(info.name(), QStringLiteral("Köln 2"));

    const kavrin::Server back = info.toServer();
    EXPECT_EQ(static_cast<int>(back.protocol()), static_cast<int>(row.wire));
    EXPECT_FALSE(back.has_login());
    EXPECT_FALSE(back.has_password());
    // The message without credentials still gives an equal ServerInfo, so the round trip loses
    // nothing that the type holds.
    EXPECT_EQ(ServerInfo::initWithServer(back), info);
    EXPECT_TRUE(info.description().endsWith(QStringLiteral("procotol=%1}").arg(row.logText)));
}

INSTANTIATE_TEST_SUITE_P(Rows, ProtocolTable,
                         ::testing::Values(TableRow{VPNProtocol::TCP, kavrin::TCP, "TCP"},
                                           TableRow{VPNProtocol::UDP, kavrin::UDP, "UDP"},
                                           TableRow{VPNProtocol::PPTP, kavrin::PPTP, "PPTP"},
                                           TableRow{VPNProtocol::L2TP, kavrin::L2TP, "L2TP"}));

TEST(ServerInfo, ToServerIsCompleteOnlyOnceTheCallerAddsCredentials) {
    const ServerInfo info = ServerInfo::initWithDictionary(object(
        R"({"id":"5","country":"usa","name":"Miami 1","dns":"10.77.0.1","port":"1194","protocol":"udp"})"));
    kavrin::Server server = info.toServer();
    // serialize returns an empty result for an incomplete message. Here only the login and
    // password are lacking, and adding them is enough to make it succeed.
    EXPECT_TRUE(kavrin::protocol::serialize(server).empty());
    server.set_login("kavrin-test");
    server.set_password("kavrin-test-password");
    EXPECT_FALSE(kavrin::protocol::serialize(server).empty());

    const ServerInfo withoutDns =
        ServerInfo::initWithDictionary(object(R"({"id":"5","country":"usa","name":"Miami 1"})"));
    kavrin::Server incomplete = withoutDns.toServer();
    // Credentials are filled in so that they cannot be the reason for the empty result. What this
    // entry lacks is its dns, port and protocol.
    incomplete.set_login("kavrin-test");
    incomplete.set_password("kavrin-test-password");
    EXPECT_TRUE(kavrin::protocol::serialize(incomplete).empty());
}

TEST(ServerInfo, DescriptionIsTheOneLineLogForm) {
    const ServerInfo pptp = ServerInfo::initWithDictionary(object(
        R"({"id":"12","country":"france","name":"Nîmes 1","dns":"10.77.0.1","port":"1723","protocol":"pptp"})"));
    EXPECT_EQ(
        pptp.description(),
        QStringLiteral(
            "{id=12, country=france, name=Nîmes 1, dns=10.77.0.1, port=1723, procotol=PPTP}"));

    // The name looks like QString::arg placeholders. Were the line built by chained arg calls, a
    // later value would replace the %1 inside the name, so the name must come out untouched.
    // Absent texts are written as (null).
    const ServerInfo bare = ServerInfo::initWithDictionary(object(R"({"name":"%1 %2"})"));
    EXPECT_EQ(
        bare.description(),
        QStringLiteral("{id=0, country=(null), name=%1 %2, dns=(null), port=0, procotol=TCP}"));
}

} // namespace
