/*
 * Checks how the sign-in, server list and address replies are turned from JSON text into models
 * and back. A table of replies covers the parse outcomes, and later tests look at values, list
 * shapes, round trips and write failures. Failed calls return no value and describe the cause in
 * the JSONError passed in, whose domain tells a wrong shape from unreadable text.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "App/Data/IP.h"
#include "App/Data/QTLogin.h"
#include "App/Data/QTServer.h"

namespace {

// SerializationError stands for absent text or valid JSON of the wrong shape, ReaderError for text
// that is not complete JSON.
enum class Outcome { Record, SerializationError, ReaderError };

struct ParseCase {
    const char* name;
    // One signature for all three models, reduced to whether a record came back, lets them share a
    // table.
    std::function<bool(const QString&, JSONError*)> parse;
    QString text;
    Outcome outcome;
};

bool parseLogin(const QString& text, JSONError* error) {
    return QTLogin::fromJSON(text, TextEncoding::UTF8, error).has_value();
}
bool parseServer(const QString& text, JSONError* error) {
    return QTServerFromJSON(text, TextEncoding::UTF8, error).has_value();
}
bool parseIP(const QString& text, JSONError* error) {
    return IPFromJSON(text, TextEncoding::UTF8, error).has_value();
}

TEST(ReplyModels, ParseOutcomes) {
    const QString login = R"({"result":"success","name":"Ann","email":"a@b.c",)"
                          R"("products":[{"pid":"1","prod_name":"VPN","extra":"x"}]})";
    // Unknown keys are refused at the top level of sign-in and address replies but accepted inside
    // a product or a server element. Qt tells a null QString from an empty one: the null one
    // counts as absent text, while "" goes to the reader and fails there.
    const ParseCase cases[] = {
        {"full sign-in reply", parseLogin, login, Outcome::Record},
        {"sign-in reply with one more key", parseLogin, R"({"result":"success","message":"hi"})",
         Outcome::SerializationError},
        {"server element with an unknown key", parseServer, R"({"servers":[{"sid":"1","x":2}]})",
         Outcome::Record},
        {"server element that is text", parseServer, R"({"servers":["a"]})",
         Outcome::SerializationError},
        {"server element that is null", parseServer, R"({"servers":[null]})",
         Outcome::SerializationError},
        {"product that is a number", parseLogin, R"({"products":[3]})",
         Outcome::SerializationError},
        {"empty object", parseIP, "{}", Outcome::Record},
        {"address reply", parseIP, R"({"country":"DE","ip":"192.0.2.1"})", Outcome::Record},
        {"address reply with one more key", parseIP, R"({"country":"DE","city":"B"})",
         Outcome::SerializationError},
        {"top-level array", parseServer, "[]", Outcome::SerializationError},
        {"top-level number", parseIP, "42", Outcome::SerializationError},
        {"top-level quoted text", parseLogin, R"("success")", Outcome::SerializationError},
        {"top-level null", parseLogin, "null", Outcome::SerializationError},
        {"absent text", parseLogin, QString(), Outcome::SerializationError},
        {"empty text", parseLogin, "", Outcome::ReaderError},
        {"truncated object", parseServer, R"({"servers":[)", Outcome::ReaderError},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so details of an earlier failure cannot satisfy the checks.
        JSONError error;
        const bool parsed = c.parse(c.text, &error);
        EXPECT_EQ(parsed, c.outcome == Outcome::Record);
        if (c.outcome == Outcome::SerializationError) {
            EXPECT_EQ(error.domain, "JSONSerialization");
            EXPECT_EQ(error.code, -1);
            EXPECT_FALSE(error.userInfo["exception"].empty());
        } else if (c.outcome == Outcome::ReaderError) {
            EXPECT_EQ(error.domain, "JSONReader");
            // Code -1 belongs to the shape errors above, so a reader error must carry another one.
            EXPECT_NE(error.code, -1);
        }
    }
}

TEST(ReplyModels, StrictErrorNamesTheUnknownKey) {
    JSONError error;
    EXPECT_FALSE(
        QTLoginFromJSON(R"({"result":"success","message":"hi"})", TextEncoding::UTF8, &error));
    EXPECT_NE(error.userInfo["exception"].find("\"message\""), std::string::npos);
}

TEST(ReplyModels, TextThatTheEncodingCannotHoldIsNoData) {
    JSONError error;
    // Latin-1 has no such characters, so the text fails before any JSON is read and the domain is
    // not the reader's. The second reply also has a letter outside Latin-1, but UTF-8 can hold it.
    EXPECT_FALSE(
        IPFromJSON(QString::fromUtf8(R"({"country":"日本"})"), TextEncoding::Latin1, &error));
    EXPECT_EQ(error.domain, "JSONSerialization");
    EXPECT_TRUE(
        IPFromJSON(QString::fromUtf8(R"({"country":"Česko"})"), TextEncoding::UTF8, &error));
}

TEST(ReplyModels, ElementValuesReadAsText) {
    const QString reply = QString::fromUtf8(
        R"({"error":null,"servers":[{"sid":12,"country":"Côte d'Ivoire","l2tp":"1","p2p":true,)"
        R"("free":0,"iso":null,"port":1194.5,"unknown":"x"}]})");
    JSONError error;
    const auto server = QTServer::fromJSON(reply, TextEncoding::UTF8, &error);
    ASSERT_TRUE(server);
    EXPECT_FALSE(server->error());
    ASSERT_TRUE(server->servers());
    ASSERT_EQ(server->servers()->size(), 1u);
    const QTServerElement& element = server->servers()->front();
    // The accessors give text whatever the JSON type: 12 becomes "12", true becomes "1" and 0
    // becomes "0". A null value (iso) and a missing key (dns) both read as unset.
    EXPECT_EQ(element.sid(), "12");
    EXPECT_EQ(element.country(), "Côte d'Ivoire");
    EXPECT_EQ(element.l2Tp(), "1");
    EXPECT_EQ(element.p2P(), "1");
    EXPECT_EQ(element.free(), "0");
    EXPECT_EQ(element.port(), "1194.5");
    EXPECT_FALSE(element.iso());
    EXPECT_FALSE(element.dns());
}

TEST(ReplyModels, ListShapes) {
    struct ListCase {
        const char* text;
        bool hasList;
    };
    // Only an array gives a list, even an empty one. Null, text or an object in its place leaves
    // the list unset, yet the reply as a whole still parses.
    const ListCase cases[] = {
        {R"({"servers":[]})", true},        {R"({})", false},
        {R"({"servers":null})", false},     {R"({"servers":"none"})", false},
        {R"({"servers":{"a":{}}})", false},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.text);
        JSONError error;
        const auto server = QTServerFromJSON(c.text, TextEncoding::UTF8, &error);
        ASSERT_TRUE(server);
        EXPECT_EQ(server->servers().has_value(), c.hasList);
        if (c.hasList) {
            EXPECT_TRUE(server->servers()->empty());
        }
    }
}

TEST(ReplyModels, WritingAndReadingBackKeepsEveryValue) {
    const QString reply =
        QString::fromUtf8(R"({"result":"success","name":"Zoë","email":null,)"
                          R"("products":[{"pid":7,"product_package":"Pro","prod_name":"VPN"}]})");
    JSONError error;
    const auto login = QTLoginFromJSON(reply, TextEncoding::UTF8, &error);
    ASSERT_TRUE(login);
    const auto text = QTLoginToJSON(*login, TextEncoding::UTF8, &error);
    ASSERT_TRUE(text);
    const auto again = QTLogin::fromJSON(*text, TextEncoding::UTF8, &error);
    ASSERT_TRUE(again);
    // Compares the parsed values, so key order and spacing in the written text do not matter.
    EXPECT_EQ(again->JSONDictionary(), login->JSONDictionary());
    EXPECT_EQ(again->name(), "Zoë");
    EXPECT_FALSE(again->email());
    const nlohmann::json product = again->JSONDictionary()["products"][0];
    EXPECT_EQ(product["product_package"], "Pro");
    EXPECT_EQ(product["prod_name"], "VPN");
    // The dictionary keeps pid as a number. The reply never had a status, yet the key must be
    // present as null, since a const nlohmann::json may not be indexed with a missing key.
    EXPECT_EQ(product["pid"], 7);
    EXPECT_TRUE(product["status"].is_null());

    QTServer server;
    QTServerElement element;
    element.setL2Tp("1");
    // One flag is set from text and one from a number; after the round trip both read as text.
    element.setP2P(0);
    server.setServers(std::vector<QTServerElement>{element});
    const auto data = server.toData(&error);
    ASSERT_TRUE(data);
    const auto serverAgain = QTServerFromData(*data, &error);
    ASSERT_TRUE(serverAgain);
    EXPECT_EQ(serverAgain->servers()->front().l2Tp(), "1");
    EXPECT_EQ(serverAgain->servers()->front().p2P(), "0");
}

TEST(ReplyModels, WritingFailures) {
    JSONError error;
    // A sign-in or server model with nothing set cannot be written, whereas an empty address model
    // can, as the last check shows.
    EXPECT_FALSE(QTLogin().toData(&error));
    EXPECT_EQ(error.domain, "JSONSerialization");
    EXPECT_FALSE(QTServerToJSON(QTServer(), TextEncoding::UTF8, &error));
    EXPECT_EQ(error.domain, "JSONSerialization");

    IP ip;
    // The byte 0xff never occurs in valid UTF-8, so the writer itself fails, which has its own
    // domain.
    ip.setCountry(std::string("\xff"));
    // Cleared so that the domain checked next must come from this call.
    error = {};
    EXPECT_FALSE(IPToData(ip, &error));
    EXPECT_EQ(error.domain, "JSONWriter");
    EXPECT_TRUE(IP().toData(&error));
}

} // namespace
