/*
 * Checks the form-style requests of RestService, from the address they go to up to the line they
 * leave in the log. The first tests call the address builders and the log text helpers directly,
 * without a service. The others send real requests to the development service and compare what it
 * received, or what the caller got back, with the expected values. Apart from the last test they
 * go through send(), which waits for a callback and returns the recorded outcome.
 */
#include "App/Source/Connection/FormAddresses.h"
#include "App/Source/Connection/LoggedResponse.h"
#include "tests/App/Connection/RestServiceTest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

using FormRequestsTest = RestServiceTest;

// The base already ends in a slash, so the formats that start with one of their own give a doubled
// slash, as in "//login.php/". formRequestURL adds a slash to a path that lacks one, leaves
// "/check/" as it is, and does not touch an address with an empty path.
TEST(FormAddresses, FollowTheirFormatsWithATrailingSlash) {
    const QString base = QStringLiteral("https://www.example.net/");
    const std::vector<std::pair<QUrl, const char*>> addresses = {
        {serverListURL(base), "https://www.example.net/serverlist.php/"},
        {loginURL(base), "https://www.example.net//login.php/"},
        {signupURL(base), "https://www.example.net//addfreeclient.php/"},
        {forgotURL(base), "https://www.example.net//fgpwd.php/"},
        {liveIPURL(base), "https://www.example.net/liveip.php/"},
        {formRequestURL(QStringLiteral("https://mirror.example.org/check")),
         "https://mirror.example.org/check/"},
        {formRequestURL(QStringLiteral("https://mirror.example.org/check/")),
         "https://mirror.example.org/check/"},
        {formRequestURL(QStringLiteral("https://mirror.example.org")),
         "https://mirror.example.org"}};
    for (const auto& [url, expected] : addresses) {
        EXPECT_EQ(url.toString(), QString::fromLatin1(expected));
    }
}

// Spacing around the colon survives and text that is not JSON passes through unchanged. Numbers
// and null are replaced by the quoted "(hidden)" as well, and an escaped quote does not end the
// value early. Only the exact name "psk" counts: "pskless" and "apsk" keep their values.
TEST(LoggedResponse, HidesEveryPreSharedKeyAndKeepsTheRest) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {R"j({"servers":[{"sid":"1","psk":"k3y"},{"sid":"2","psk":"other"}]})j",
         R"j({"servers":[{"sid":"1","psk":"(hidden)"},{"sid":"2","psk":"(hidden)"}]})j"},
        {R"j({"psk" : "a \"quoted\" key", "dns":"vpn"})j",
         R"j({"psk" : "(hidden)", "dns":"vpn"})j"},
        {R"j({"psk":123456789})j", R"j({"psk":"(hidden)"})j"},
        {R"j({"psk":null,"x":1})j", R"j({"psk":"(hidden)","x":1})j"},
        {R"j({"pskless":"kept","apsk":"kept"})j", R"j({"pskless":"kept","apsk":"kept"})j"},
        {"not json at all", "not json at all"},
        {"", ""},
    };
    for (const auto& [reply, logged] : cases) {
        EXPECT_EQ(loggedResponseText(QString::fromUtf8(reply)).toStdString(), logged) << reply;
    }
}

TEST(LoggedResponse, ALongReplyIsCutWithoutLettingAKeyThrough) {
    // Leaves 20 characters before the limit. The text from the comma to the colon after "psk"
    // takes 7 of them, so the cut comes 13 characters into the value, whether that is quoted or
    // bare. The expected result then ends at the comma, with the name dropped along with the
    // partial key.
    const QString padding(kLoggedCharacters - 20, QLatin1Char('x'));
    const struct {
        QString reply;
        QString logged;
    } cases[] = {
        // The cut falls inside a quoted key with a blank: it is left out.
        {padding + QStringLiteral(R"j(,"psk":"long secret key value"})j"), padding + ","},
        // The cut falls inside a bare value: left out the same way.
        {padding + QStringLiteral(R"j(,"psk":12345678901234567890})j"), padding + ","},
        // A whole key before the cut is hidden, the rest is cut.
        {padding.left(padding.size() - 20) + QStringLiteral(R"j(,"psk":"k",)j") +
             QString(40, QLatin1Char('y')),
         padding.left(padding.size() - 20) + QStringLiteral(R"j(,"psk":"(hidden)",)j") +
             QString(kLoggedCharacters - padding.size() + 20 - 11, QLatin1Char('y'))},
    };
    // The limit counts characters of the reply before keys are replaced. In the third case 40
    // characters are left after the shortened padding, the key with its commas takes 11, and so 29
    // of the 40 "y" remain. The logged text ends up 7 characters longer than the limit, because
    // "(hidden)" is longer than "k".
    for (const auto& c : cases) {
        EXPECT_EQ(loggedResponseText(c.reply), c.logged) << c.reply.right(60).toStdString();
        EXPECT_FALSE(loggedResponseSize(c.reply).isEmpty());
    }
    // A size is given only for a reply that was cut; this one is 20 characters below the limit.
    EXPECT_TRUE(loggedResponseSize(padding).isEmpty());
}

// On the wire Qt's HTTP layer merges the doubled slash of the sign-in, sign-up
// and reset addresses; the paths below are what the service receives.
struct WireCase {
    const char* name;
    // Runs inside the test body, so it may use the shared service, which does not exist yet when
    // the table of cases is built.
    TextRequest request;
    // Path as the service reports it, with the doubled slash already merged.
    std::string path;
    std::string body;
    bool form; // a urlencoded body with its Content-Type
};

void PrintTo(const WireCase& c, std::ostream* out) {
    *out << c.name;
}

class FormRequestsOnTheWire : public RestServiceTest,
                              public ::testing::WithParamInterface<WireCase> {};

// Sends one request, then asks the service what arrived. The body is compared as raw text, so both
// the order of the fields and the exact escapes count.
TEST_P(FormRequestsOnTheWire, SendFieldsInKeyOrderPercentEncodedToTheirAddress) {
    const WireCase& c = GetParam();
    const TextOutcome outcome = send(c.request);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.onMainThread);
    // Stops here on a failure, since lastRequest() might then describe an earlier request of the
    // shared service.
    ASSERT_TRUE(outcome.value) << outcome.error.value_or("").toStdString();

    const nlohmann::json request = service().lastRequest();
    EXPECT_EQ(request["method"], "POST");
    EXPECT_EQ(request["path"], c.path);
    EXPECT_EQ(request["body"], c.body);
    const nlohmann::json& headers = request["headers"];
    if (c.form) {
        EXPECT_EQ(headers.value("content-type", ""),
                  "application/x-www-form-urlencoded; charset=utf-8");
    } else {
        // A request without fields must not announce a content type either.
        EXPECT_FALSE(headers.contains("content-type")) << headers.dump();
    }
    // Two runs of printable ASCII without blanks, joined by a slash, then the system with a
    // two-part version: "Name/1.2 (Linux 6.8)" matches, while a blank in the name or a third
    // version part does not.
    const QRegularExpression agent(QStringLiteral(R"(^[!-~]+/[!-~]+ \(Linux \d+\.\d+\)$)"));
    EXPECT_TRUE(agent.match(QString::fromStdString(headers.value("user-agent", ""))).hasMatch())
        << headers.value("user-agent", "");
    // One language with q=1, then up to five more with weights from 0.9 to 0.5, separated by a
    // comma and a blank. "de;q=1, en;q=0.9" matches; a seventh language or a weight of 0.4 does
    // not.
    const QRegularExpression languages(
        QStringLiteral(R"(^[^;, ]+;q=1(, [^;, ]+;q=0\.[5-9]){0,5}$)"));
    EXPECT_TRUE(
        languages.match(QString::fromStdString(headers.value("accept-language", ""))).hasMatch())
        << headers.value("accept-language", "");
}

// In a form body a bare plus is read as a blank, so the plus of "a+b" has to travel as %2B, and
// the blank itself as %20. The "&" and "=" inside the sign-up name are escaped because they would
// otherwise start a field "co" of their own. Letters outside ASCII go out as their UTF-8 bytes:
// "ë" becomes %C3%AB. An empty password still sends its field, as "upwd=".
INSTANTIATE_TEST_SUITE_P(
    Requests, FormRequestsOnTheWire,
    ::testing::Values(
        WireCase{"SignInEncodesPlusAtAndBlank",
                 [](RestService& r, auto s, auto f) {
                     r.Authenticate(QStringLiteral("a+b@example.org"), QStringLiteral("p w~._-"), s,
                                    f);
                 },
                 "/login.php/", "uemail=a%2Bb%40example.org&upwd=p%20w~._-", true},
        WireCase{"SignInWithEmptyPassword",
                 [](RestService& r, auto s, auto f) {
                     r.Authenticate(QStringLiteral("x@y.z"), QString(), s, f);
                 },
                 "/login.php/", "uemail=x%40y.z&upwd=", true},
        WireCase{"SignUpListsEmailBeforeName",
                 [](RestService& r, auto s, auto f) {
                     r.Signup(QStringLiteral("zoe@example.org"), QStringLiteral("Zoë Ünal&co=1"), s,
                              f);
                 },
                 "/addfreeclient.php/",
                 "email=zoe%40example.org&name=Zo%C3%AB%20%C3%9Cnal%26co%3D1", true},
        WireCase{"PasswordReset",
                 [](RestService& r, auto s, auto f) {
                     r.Forgot(QStringLiteral("kavrin-test@example.org"), s, f);
                 },
                 "/fgpwd.php/", "email=kavrin-test%40example.org", true},
        WireCase{"ServerListWithoutBody",
                 [](RestService& r, auto s, auto f) { r.getServers(s, f); }, "/serverlist.php/", "",
                 false},
        WireCase{"PublicAddressWithoutBody", [](RestService& r, auto s, auto f) { r.getIP(s, f); },
                 "/liveip.php/", "", false},
        WireCase{"AddressCheckGetsATrailingSlash",
                 [](RestService& r, auto s, auto f) {
                     // The base address is read when the request runs, not when the case is
                     // registered, because SetUpTestSuite starts the service in between.
                     r.TestBlockURLS(RestServiceTest::service().baseURL() + QStringLiteral("check"),
                                     s, f);
                 },
                 "/check/", "", false},
        WireCase{"AddressCheckKeepsItsSlash",
                 [](RestService& r, auto s, auto f) {
                     r.TestBlockURLS(
                         RestServiceTest::service().baseURL() + QStringLiteral("check/"), s, f);
                 },
                 "/check/", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Text that is not a JSON object yields an empty object, so the lookups that follow give empty
// values and the comparison fails instead of crashing.
QJsonObject replyObject(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

TEST_F(FormRequestsTest, ServiceRepliesReachTheCallerAsText) {
    const auto signIn = [this](const char* password) {
        return send([password](RestService& r, auto s, auto f) {
            r.Authenticate(QStringLiteral("kavrin-test"), QString::fromUtf8(password), s, f);
        });
    };
    // The verdict on a password is in the reply body. A refused sign-in is therefore a success for
    // RestService too, and the caller has to read "result" to tell the two apart.
    const TextOutcome accepted = signIn("kavrin-test-password");
    ASSERT_TRUE(accepted.value);
    EXPECT_EQ(replyObject(*accepted.value).value("result").toString(), QStringLiteral("success"));
    EXPECT_TRUE(logged("Request Successful, response '" + accepted.value->toStdString() + "'"));

    const TextOutcome refused = signIn("wrong");
    ASSERT_TRUE(refused.value);
    EXPECT_EQ(replyObject(*refused.value).value("result").toString(), QStringLiteral("failed"));

    const TextOutcome servers = send([](RestService& r, auto s, auto f) { r.getServers(s, f); });
    ASSERT_TRUE(servers.value);
    const QJsonObject list = replyObject(*servers.value);
    EXPECT_GE(list.value("servers").toArray().size(), 300);
    EXPECT_TRUE(servers.value->contains(QStringLiteral("Switzerland - Zürich 1")));
    // The caller gets the keys; the log line does not.
    EXPECT_TRUE(list.value("servers").toArray().first().toObject().contains("psk"));
    // A list this long is logged as its bounded beginning and its size.
    const std::string loggedList = loggedResponseText(*servers.value).toStdString();
    // Hiding keys can make the text longer than the limit, hence the looser bound of twice the
    // limit.
    EXPECT_LT(loggedList.size(), static_cast<std::size_t>(2 * kLoggedCharacters));
    // Up to the first key the logged text and the reply must be identical; after it they differ
    // because the key is hidden. Taking the part before the first "psk" makes the comparison
    // possible.
    EXPECT_TRUE(servers.value->startsWith(
        QString::fromStdString(loggedList).section(QStringLiteral("\"psk\":"), 0, 0)));
    // The size in the log line is that of the whole reply, not of the part that was logged.
    EXPECT_TRUE(logged("Request Successful, response '" + loggedList + "' (" +
                       std::to_string(servers.value->size()) + " characters, the first " +
                       std::to_string(kLoggedCharacters) + " logged)"));

    const TextOutcome address = send([](RestService& r, auto s, auto f) { r.getIP(s, f); });
    ASSERT_TRUE(address.value);
    EXPECT_EQ(replyObject(*address.value).value("ip").toString(), QStringLiteral("127.0.0.1"));
}

struct ReplyCase {
    const char* scenario;
    bool success;
    const char* text; // expected success text; nullptr: no text
};

void PrintTo(const ReplyCase& c, std::ostream* out) {
    *out << c.scenario;
}

class FormReplies : public RestServiceTest, public ::testing::WithParamInterface<ReplyCase> {};

// The reset request stands in for the form requests here; the scenario alone decides what the
// service answers.
TEST_P(FormReplies, SucceedOnAny2xxWithTheBodyAndFailOtherwise) {
    const ReplyCase& c = GetParam();
    service().setScenario(c.scenario);
    const TextOutcome outcome = send([](RestService& r, auto s, auto f) {
        r.Forgot(QStringLiteral("kavrin-test@example.org"), s, f);
    });
    EXPECT_EQ(outcome.calls, 1);
    if (!c.success) {
        ASSERT_TRUE(outcome.error);
        EXPECT_FALSE(outcome.value);
        EXPECT_TRUE(logged("[HTTPClient Error]: " + outcome.error->toStdString()));
        // The log carries the error text handed to the caller but not the body of the error page.
        EXPECT_FALSE(log_.mentions("Internal Server Error"));
        return;
    }
    ASSERT_TRUE(outcome.value);
    // A body that is not valid UTF-8 still succeeds, but with a null QString, which the log shows
    // as "(null)". An empty body gives a QString that is empty and not null, so the two can be
    // told apart with isNull() but not with isEmpty().
    if (c.text == nullptr) {
        EXPECT_TRUE(outcome.value->isNull());
        EXPECT_TRUE(logged("Request Successful, response '(null)'"));
    } else {
        EXPECT_FALSE(outcome.value->isNull());
        EXPECT_EQ(*outcome.value, QString::fromUtf8(c.text));
        EXPECT_TRUE(logged("Request Successful, response '" + std::string(c.text) + "'"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, FormReplies,
    ::testing::Values(
        ReplyCase{"server-error", false, nullptr}, ReplyCase{"not-found", false, nullptr},
        ReplyCase{"html-page", true,
                  "<!DOCTYPE html>\n<html><head><title>Maintenance</title></head>"
                  "<body><p>We will be back soon.</p></body></html>\n"},
        ReplyCase{
            "wrong-content-type", true,
            R"({"message":"A password reset link has been sent to your e-mail address.","result":"success"})"},
        ReplyCase{"empty-body", true, ""}, ReplyCase{"invalid-utf8", true, nullptr}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "html-page"
        // becomes "html_page".
        std::string name = info.param.scenario;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST_F(FormRequestsTest, AnInvalidAddressFailsLaterNotDuringTheCall) {
    TextOutcome outcome;
    rest().TestBlockURLS(
        QStringLiteral("not an address"), [&outcome](const QString&) { ++outcome.calls; },
        [&outcome](const QString& error) {
            ++outcome.calls;
            outcome.error = error;
        });
    // No event loop has run since the request, so a call counted here would have come from inside
    // TestBlockURLS itself. Callers can rely on their callbacks running after the method has
    // returned, even for an address that cannot be requested.
    EXPECT_EQ(outcome.calls, 0);
    waitForCall(outcome.calls);
    EXPECT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.error);
}

} // namespace
