/*
 * Pins the wire form of the XPC messages and the verdicts of the codec around it. Two tables drive
 * parameterized tests: one compares what serialize produces with exact bytes, the other feeds
 * bytes to parse and checks its result and error text. An incomplete message, one with a required
 * field unset, shows as an empty string when encoding and as an error mentioning "incomplete" when
 * decoding. The single tests at the end cover the round trip, absent payloads, the oneof, field
 * presence and setEnum.
 */
#include "Shared/Protocol/MessageCodec.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

using kavrin::protocol::parse;
using kavrin::protocol::serialize;

namespace {

// Built from a range, not a C string, so zero bytes survive: {0x08, 0x00} gives a string of length
// 2.
std::string bytes(std::initializer_list<unsigned char> values) {
    return std::string(values.begin(), values.end());
}

// Complete enough to serialize; a case makes it incomplete by clearing a field. The round trip
// compares against a second call, so the values must be the same every time.
kavrin::Server completeServer() {
    kavrin::Server server;
    server.set_id(7);
    server.set_country("de");
    server.set_name("Frankfurt");
    server.set_dns("vpn.example.org");
    server.set_port(1194);
    server.set_protocol(kavrin::UDP);
    server.set_login("user");
    server.set_password("secret");
    return server;
}

// The message is built inside the running test, not while the table is initialized. An empty
// `expected` means that serialize must refuse the message.
struct EncodeCase {
    const char* name;
    std::function<std::string()> encode;
    std::string expected;
};

// A tag byte is the field number times 8 plus the wire type: 0x08 is field 1 as a varint, 0x12 and
// 0x22 are fields 2 and 4 with a length byte after them.
const EncodeCase kEncodeCases[] = {
    {"VersionRequest",
     [] {
         kavrin::XPCRequest request;
         request.set_type(kavrin::VERSION);
         return serialize(request);
     },
     bytes({0x08, 0x00})},
    {"StatusRequest",
     [] {
         kavrin::XPCRequest request;
         request.set_type(kavrin::STATUS);
         return serialize(request);
     },
     bytes({0x08, 0x02})},
    {"DisconnectRequest",
     [] {
         kavrin::XPCRequest request;
         request.set_type(kavrin::DISCONNECT);
         return serialize(request);
     },
     bytes({0x08, 0x04})},
    {"VersionReplyOneZero",
     [] {
         kavrin::XPCResponse response;
         response.set_type(kavrin::VERSION);
         response.mutable_version()->set_majorversion(1);
         // A zero that was set is still written, as 10 00, so the nested length is 4 and not 2.
         response.mutable_version()->set_minorversion(0);
         return serialize(response);
     },
     bytes({0x08, 0x00, 0x12, 0x04, 0x08, 0x01, 0x10, 0x00})},
    {"ConnectWithoutPasswordIsIncomplete",
     [] {
         kavrin::XPCRequest request;
         request.set_type(kavrin::CONNECT);
         *request.mutable_connect() = completeServer();
         request.mutable_connect()->clear_password();
         return serialize(request);
     },
     ""},
    {"EnvelopeWithoutTypeIsIncomplete", [] { return serialize(kavrin::XPCResponse()); }, ""},
    {"PathesWithEmptyTextsIsComplete",
     [] {
         kavrin::XPCRequest request;
         request.set_type(kavrin::PATHES);
         // An empty text that was set counts as present: 0a 00 and 12 00 are fields 1 and 2 with
         // length 0.
         request.mutable_pathes()->set_ovpnpath("");
         request.mutable_pathes()->set_pppdpath("");
         return serialize(request);
     },
     bytes({0x08, 0x01, 0x12, 0x04, 0x0a, 0x00, 0x12, 0x00})},
    {"StatusReplyDisconnectedWithoutServer",
     [] {
         kavrin::XPCResponse response;
         response.set_type(kavrin::STATUS);
         response.mutable_status()->set_status(kavrin::DISCONNECTED);
         return serialize(response);
     },
     bytes({0x08, 0x02, 0x22, 0x02, 0x08, 0x01})},
    {"StatusReplyWithIncompleteServerIsIncomplete",
     [] {
         kavrin::XPCResponse response;
         response.set_type(kavrin::STATUS);
         response.mutable_status()->set_status(kavrin::CONNECTED);
         // Setting the id makes the optional server present, and its missing fields then make the
         // whole response incomplete; with no server at all, as in the case before, it is
         // complete.
         response.mutable_status()->mutable_server()->set_id(1);
         return serialize(response);
     },
     ""},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type.
void PrintTo(const EncodeCase& c, std::ostream* out) {
    *out << c.name;
}

class Encoding : public testing::TestWithParam<EncodeCase> {};

TEST_P(Encoding, ProducesExactBytes) {
    EXPECT_EQ(GetParam().encode(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(XpcMessages, Encoding, testing::ValuesIn(kEncodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// `errorMentions` is a part of the expected error text, looked at only when `parses` is false.
struct DecodeCase {
    const char* name;
    std::string bytes;
    bool parses;
    const char* errorMentions;
};

// Malformed rows break the encoding itself: 08 is a tag without a value, and 1a 10 announces 16
// bytes where one follows. Incomplete rows are well formed but lack a required field: type 7 is
// outside the enumeration, so it is kept as unknown and the type stays unset. In the last row 78
// 05 is field 15, which the message does not know.
const DecodeCase kDecodeCases[] = {
    {"ZeroBytes", "", false, "incomplete"},
    {"TypeSevenGoesToUnknownFields", bytes({0x08, 0x07}), false, "incomplete"},
    {"TruncatedField", bytes({0x08}), false, "malformed"},
    {"LengthPastTheEnd", bytes({0x08, 0x03, 0x1a, 0x10, 0x08}), false, "malformed"},
    {"ConnectWithIncompleteServer", bytes({0x08, 0x03, 0x1a, 0x02, 0x08, 0x01}), false,
     "incomplete"},
    {"VersionRequest", bytes({0x08, 0x00}), true, ""},
    {"UnknownFieldDoesNotMakeItIncomplete", bytes({0x08, 0x02, 0x78, 0x05}), true, ""},
};

void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << c.name;
}

class Decoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, AcceptsOnlyCompleteValidRequests) {
    kavrin::XPCRequest request;
    std::string error;
    EXPECT_EQ(parse(GetParam().bytes, request, error), GetParam().parses);
    if (GetParam().parses) {
        EXPECT_TRUE(error.empty());
    } else {
        EXPECT_NE(error.find(GetParam().errorMentions), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(XpcMessages, Decoding, testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST(XpcMessages, ConnectRequestRoundTripsEveryServerField) {
    kavrin::XPCRequest request;
    request.set_type(kavrin::CONNECT);
    *request.mutable_connect() = completeServer();
    const std::string wire = serialize(request);
    // An incomplete message would give an empty string, so stop here before decoding it.
    ASSERT_FALSE(wire.empty());

    kavrin::XPCRequest decoded;
    std::string error;
    ASSERT_TRUE(parse(wire, decoded, error)) << error;
    EXPECT_EQ(decoded.type(), kavrin::CONNECT);
    // Comparing the encoded servers covers every field at once; a lost or changed one alters the
    // bytes.
    EXPECT_EQ(decoded.connect().SerializeAsString(), completeServer().SerializeAsString());
}

TEST(XpcMessages, AbsentPayloadsReadAsEmptyMessages) {
    kavrin::XPCResponse response;
    std::string error;
    ASSERT_TRUE(parse(bytes({0x08, 0x02, 0x22, 0x02, 0x08, 0x01}), response, error)) << error;
    // The getter of an unset message returns a default instance, so the reads below give default
    // enum values. Only has_server() tells absent from default.
    EXPECT_FALSE(response.status().has_server());
    EXPECT_EQ(response.status().server().protocol(), kavrin::PPTP);
    EXPECT_EQ(response.connect().status(), kavrin::OK);
}

TEST(XpcMessages, SettingOneOneofMemberClearsTheOther) {
    kavrin::XPCRequest request;
    request.set_type(kavrin::PATHES);
    request.mutable_pathes()->set_ovpnpath("/usr/sbin/openvpn");
    *request.mutable_connect() = completeServer();
    // Touching connect through its mutable accessor already dropped pathes; the oneof holds one
    // member at a time.
    EXPECT_FALSE(request.has_pathes());
    EXPECT_TRUE(request.has_connect());
    EXPECT_EQ(request.msg_case(), kavrin::XPCRequest::kConnect);
}

TEST(XpcMessages, PresentDefaultIsEncodedAndAbsentIsNot) {
    kavrin::VersionResponse version;
    version.set_majorversion(0);
    EXPECT_TRUE(version.has_majorversion());
    // The partial form skips the check for required fields, so a message with a single field set
    // can be encoded.
    EXPECT_EQ(version.SerializePartialAsString(), bytes({0x08, 0x00}));
    version.clear_majorversion();
    EXPECT_EQ(version.SerializePartialAsString(), "");
}

TEST(XpcMessages, EnumSetterRefusesNumbersOutsideTheEnumeration) {
    using kavrin::protocol::setEnum;
    kavrin::XPCRequest request;
    // A refused number must leave the field as it was: unset here, and still UDP for the server
    // below.
    EXPECT_FALSE(setEnum(request, &kavrin::XPCRequest::set_type, 7, &kavrin::Type_IsValid));
    EXPECT_FALSE(request.has_type());
    EXPECT_TRUE(setEnum(request, &kavrin::XPCRequest::set_type, 4, &kavrin::Type_IsValid));
    EXPECT_EQ(request.type(), kavrin::DISCONNECT);

    kavrin::Server server = completeServer();
    EXPECT_FALSE(setEnum(server, &kavrin::Server::set_protocol, -1, &kavrin::Protocol_IsValid));
    EXPECT_EQ(server.protocol(), kavrin::UDP);
}
