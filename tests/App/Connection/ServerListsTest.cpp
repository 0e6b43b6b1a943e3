/*
 * Checks how RestService fetches server lists: the addresses it builds, the parsed entries, and
 * its handling of odd, failed and slow replies. Expected counts and hosts come from the fixture
 * file of the development service, so they follow its data. Requests mostly run through
 * fetchList(), which waits for a callback, after a scenario has told the service how to answer.
 * Tests that need other hosts or shorter deadlines create their own service or client and leave
 * the shared one alone.
 */
#include "App/Source/Connection/UnreadableReply.h"
#include "tests/App/Connection/RestServiceTest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <fstream>
#include <map>

namespace {

using ServerListsTest = RestServiceTest;

// Reads the file anew on every call. If it cannot be opened, parse() throws, so a missing fixture
// ends the test instead of passing as an empty list.
nlohmann::json fixture() {
    std::ifstream file(DevWebService::dataDirectory() + "/fixture.json");
    return nlohmann::json::parse(file);
}

// Counts the servers that list the protocol. One server can offer several protocols and is then
// counted for each of them.
size_t fixtureServersWith(const std::string& protocol) {
    const nlohmann::json servers = fixture().at("servers");
    return static_cast<size_t>(std::count_if(servers.begin(), servers.end(), [&](const auto& s) {
        const auto& protocols = s.at("protocols");
        return std::find(protocols.begin(), protocols.end(), protocol) != protocols.end();
    }));
}

QStringList namesOf(const QList<ServerInfo>& servers) {
    QStringList names;
    for (const ServerInfo& server : servers) {
        names.append(server.name());
    }
    return names;
}

// The second base address must not appear in these results. A protocol number without a list, such
// as 7 or -1, yields the bare directory instead of an error.
TEST_F(ServerListsTest, BuildsListAndFlagAddressesUnderTheFirstBaseURL) {
    const RestService rest(QStringLiteral("https://api.example.net/openvpnall/"),
                           QStringLiteral("https://www.example.net/"));
    const std::vector<std::pair<int32_t, const char*>> lists = {
        {0, "https://api.example.net/openvpnall/webservice/tcp.php"},
        {1, "https://api.example.net/openvpnall/webservice/udp.php"},
        {2, "https://api.example.net/openvpnall/webservice/pptp.php"},
        {3, "https://api.example.net/openvpnall/webservice/l2tp.php"},
        {7, "https://api.example.net/openvpnall/webservice/"},
        {-1, "https://api.example.net/openvpnall/webservice/"}};
    for (const auto& [protocol, address] : lists) {
        EXPECT_EQ(rest.getURLByProtocol(protocol), QString::fromLatin1(address)) << protocol;
    }

    // The key has to stay a single path segment. Unescaped, the slash in "a/b?c#d" would add a
    // directory, "?" would begin a query and "#" a fragment; "ô" is escaped as its two UTF-8
    // bytes.
    const std::vector<std::pair<const char*, const char*>> flags = {
        {"usa", "https://api.example.net/openvpnall/admin/country/usa.png"},
        {"new zealand", "https://api.example.net/openvpnall/admin/country/new%20zealand.png"},
        {"a/b?c#d", "https://api.example.net/openvpnall/admin/country/a%2Fb%3Fc%23d.png"},
        {"côte", "https://api.example.net/openvpnall/admin/country/c%C3%B4te.png"}};
    for (const auto& [country, address] : flags) {
        EXPECT_EQ(rest.getImageURLForCountry(QString::fromUtf8(country)),
                  QString::fromLatin1(address))
            << country;
    }
}

// Fetches the four lists one after the other and compares each with the fixture. The protocol is
// checked on every entry and also in the requested path, so mixed-up lists are noticed even if
// their sizes happen to agree.
TEST_F(ServerListsTest, EachProtocolGetsItsOwnListFromTheService) {
    const std::vector<std::tuple<VPNProtocol, std::string, std::set<int32_t>>> protocols = {
        {VPNProtocol::TCP, "tcp", {1194}},
        {VPNProtocol::UDP, "udp", {1194}},
        {VPNProtocol::PPTP, "pptp", {1723}},
        {VPNProtocol::L2TP, "l2tp", {1701}}};
    const QString vpnHost = QString::fromStdString(fixture().at("vpnHost").get<std::string>());
    for (const auto& [protocol, text, ports] : protocols) {
        const ListOutcome outcome = fetchList(protocol);
        ASSERT_TRUE(outcome.value) << text << " " << outcome.error.value_or("").toStdString();
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_TRUE(outcome.onMainThread);
        EXPECT_EQ(static_cast<size_t>(outcome.value->size()), fixtureServersWith(text));
        for (const ServerInfo& server : *outcome.value) {
            EXPECT_EQ(server.protocol(), protocol);
            // Started without a host list, the service gives every server the same host from the
            // fixture.
            EXPECT_EQ(server.dns(), vpnHost);
            EXPECT_TRUE(ports.count(server.port())) << server.description().toStdString();
            EXPECT_GT(server.serverId(), 0);
        }
        const nlohmann::json request = service().lastRequest();
        EXPECT_EQ(request["method"], "GET");
        EXPECT_EQ(request["path"], "/openvpnall/webservice/" + text + ".php");
    }
}

// scripts/run spreads the servers over addresses that answer pings after
// delays of their own.
TEST_F(ServerListsTest, GivenHostsTheServiceSpreadsItsServersOverThemInTurn) {
    DevWebService spread(
        {QStringLiteral("--server-hosts"), QStringLiteral("10.77.1.1,10.77.1.2,10.77.1.3")});
    RestService spreadRest(spread.serverHost(), spread.baseURL());
    // The client that send() passes in is ignored in favour of spreadRest. What send() contributes
    // is the recording callbacks and the wait.
    const TextOutcome full =
        send([&](RestService&, RestService::TextSuccess success, RestService::Failure failed) {
            spreadRest.getServers(std::move(success), std::move(failed));
        });
    ASSERT_TRUE(full.value);
    // Maps each server to its host, so that the shorter TCP list can be compared below without
    // relying on its order.
    std::map<std::string, std::string> hostBySid;
    const nlohmann::json reply = nlohmann::json::parse(full.value->toStdString());
    for (const auto& server : reply.at("servers")) {
        hostBySid[server.at("sid").get<std::string>()] = server.at("dns").get<std::string>();
    }
    const nlohmann::json servers = fixture().at("servers");
    // Equal sizes mean that no two servers share a sid, since a duplicate would have overwritten
    // an entry of the map.
    ASSERT_EQ(hostBySid.size(), servers.size());
    for (std::size_t index = 0; index < servers.size(); ++index) {
        EXPECT_EQ(hostBySid[std::to_string(servers[index].at("id").get<int>())],
                  "10.77.1." + std::to_string(index % 3 + 1));
    }

    const ListOutcome tcp = fetchList(VPNProtocol::TCP, &spreadRest);
    ASSERT_TRUE(tcp.value);
    ASSERT_FALSE(tcp.value->isEmpty());
    for (const ServerInfo& server : *tcp.value) {
        // The protocol list must name the same host for a server as the full list does.
        EXPECT_EQ(server.dns().toStdString(), hostBySid[std::to_string(server.serverId())]);
    }
}

struct StatusCase {
    const char* scenario;
    // EmptyList is still a success: the success callback runs, with no servers in the list.
    enum { FullList, EmptyList, Failure } expected;
    const char* logLine;     // nullptr: not checked
    bool unreadable = false; // a failure that is the reply's, not the connection's
};

void PrintTo(const StatusCase& c, std::ostream* out) {
    *out << c.scenario;
}

class ServerListReplies : public RestServiceTest,
                          public ::testing::WithParamInterface<StatusCase> {};

// Requests the UDP list under one scenario and expects exactly one callback on the main thread,
// whichever way the reply turns out.
TEST_P(ServerListReplies, HandleStatusContentTypeAndBody) {
    const StatusCase& c = GetParam();
    const size_t fullSize = fixtureServersWith("udp");
    service().setScenario(c.scenario);
    const ListOutcome outcome = fetchList(VPNProtocol::UDP);

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.onMainThread);
    switch (c.expected) {
    case StatusCase::FullList:
        ASSERT_TRUE(outcome.value) << outcome.error.value_or("").toStdString();
        EXPECT_EQ(static_cast<size_t>(outcome.value->size()), fullSize);
        break;
    case StatusCase::EmptyList:
        ASSERT_TRUE(outcome.value) << outcome.error.value_or("").toStdString();
        EXPECT_TRUE(outcome.value->isEmpty());
        break;
    case StatusCase::Failure:
        EXPECT_FALSE(outcome.value);
        // Has to hold before the error text is read in the lines below.
        ASSERT_TRUE(outcome.error);
        EXPECT_FALSE(outcome.error->isEmpty());
        EXPECT_TRUE(logged("Request failed: " + outcome.error->toStdString()));
        // The caller receives nothing but the error text, so isUnreadableReply() has to recognise
        // the kind of failure from that text alone.
        EXPECT_EQ(isUnreadableReply(*outcome.error), c.unreadable) << outcome.error->toStdString();
        break;
    }
    if (c.logLine) {
        EXPECT_TRUE(logged(c.logLine)) << c.logLine;
    }
}

// Status 0 is not a failure: it gives an empty list and logs the message, or "(null)" when the
// body is empty. The last argument separates replies that arrived but could not be understood from
// the other failures. "status-2", "not-found" and "server-error" leave it false, so their error
// texts must not be taken for unreadable replies.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, ServerListReplies,
    ::testing::Values(StatusCase{"status-0", StatusCase::EmptyList,
                                 "Request status 0. Message: No servers for this protocol."},
                      StatusCase{"empty-body", StatusCase::EmptyList,
                                 "Request status 0. Message: (null)"},
                      StatusCase{"status-text-1", StatusCase::FullList, nullptr},
                      StatusCase{"status-1-without-server", StatusCase::EmptyList, nullptr},
                      StatusCase{"html-labelled-json", StatusCase::FullList, nullptr},
                      StatusCase{"status-2", StatusCase::Failure, nullptr},
                      StatusCase{"wrong-content-type", StatusCase::Failure, nullptr, true},
                      StatusCase{"html-page", StatusCase::Failure, nullptr, true},
                      StatusCase{"deep-nesting", StatusCase::Failure, nullptr, true},
                      StatusCase{"wrong-shape-array", StatusCase::Failure, nullptr, true},
                      StatusCase{"wrong-shape-object", StatusCase::Failure, nullptr, true},
                      StatusCase{"wrong-types", StatusCase::Failure, nullptr, true},
                      StatusCase{"not-found", StatusCase::Failure, nullptr},
                      StatusCase{"server-error", StatusCase::Failure, nullptr}),
    [](const auto& info) {
        // The dash is not allowed in a GoogleTest parameter name, so "status-0" is listed as
        // "status_0".
        std::string name = info.param.scenario;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// The same names must come out under all four scenarios. A wrong decoding would turn "Zürich" into
// other characters, and the exact comparison would then miss it.
TEST_F(ServerListsTest, NonAsciiNamesArriveIntactWhateverTheCharsetLabel) {
    const QStringList expected = {QStringLiteral("Zürich 1"), QStringLiteral("São Paulo 1"),
                                  QStringLiteral("Malmö 1")};
    for (const char* scenario :
         {"normal", "text-json-without-charset", "latin1-charset", "latin1-without-charset"}) {
        service().setScenario(scenario);
        const ListOutcome outcome = fetchList(VPNProtocol::TCP);
        ASSERT_TRUE(outcome.value) << scenario;
        const QStringList names = namesOf(*outcome.value);
        for (const QString& name : expected) {
            EXPECT_TRUE(names.contains(name)) << scenario << ": " << name.toStdString();
        }
    }
    service().setScenario("text-json-without-charset");
    const ListOutcome outcome = fetchList(VPNProtocol::TCP);
    ASSERT_TRUE(outcome.value);
    // These characters do not exist in Latin-1, so they arrive intact only if the reply was
    // decoded as UTF-8.
    EXPECT_TRUE(namesOf(*outcome.value).contains(QStringLiteral("Hong Kong 香港 1")));
}

TEST_F(ServerListsTest, ReturnsAtOnceAndCallsBackLater) {
    service().setScenario("slow");
    ListOutcome outcome;
    rest().getServersByProtocol(
        VPNProtocol::PPTP, [&outcome](const QList<ServerInfo>&) { ++outcome.calls; },
        [&outcome](const QString&) { ++outcome.calls; });
    // Nothing has run the event loop yet, so the count can only be zero if the request neither
    // waits for the reply nor calls back directly.
    EXPECT_EQ(outcome.calls, 0);
    waitForCall(outcome.calls);
    EXPECT_EQ(outcome.calls, 1);
}

// A reply that trickles in, or stalls half way, is cut off by the request's
// deadlines; its connection is closed, so the service sees the client go.
TEST_F(ServerListsTest, ASlowReplyIsCutOffAndItsConnectionClosed) {
    using namespace std::chrono_literals;
    // Short deadlines for this client alone. Both are far below the 15 seconds that waitForCall()
    // allows, so a request that ends in time was ended by its own deadline and not by the test
    // giving up.
    RestService quick(service().serverHost(), service().baseURL(), RequestTimeouts{400ms, 1500ms});
    for (const char* scenario : {"trickle", "stall"}) {
        SCOPED_TRACE(scenario);
        service().setScenario(scenario);
        // The counter runs on across the requests to the shared service, so the test compares with
        // its value before the two requests below.
        const int droppedBefore = service().droppedReplies();
        const ListOutcome list = fetchList(VPNProtocol::TCP, &quick);
        EXPECT_EQ(list.calls, 1);
        // Comparing the optional directly also fails cleanly when no error was recorded, without
        // reading an empty value.
        EXPECT_EQ(list.error, QStringLiteral("The request timed out."));
        const TextOutcome form = send(
            [](RestService& rest, RestService::TextSuccess success, RestService::Failure failed) {
                rest.getServers(std::move(success), std::move(failed));
            },
            &quick);
        EXPECT_EQ(form.calls, 1);
        EXPECT_EQ(form.error, QStringLiteral("The request timed out."));
        if (std::string(scenario) == "trickle") {
            const QDeadlineTimer guard(30000);
            // The client may report its timeout before the service notices the closed connection,
            // so the count is polled. Two drops are expected, one for the list request and one for
            // the form request, and the event loop keeps running so that the client can finish
            // closing them.
            while (service().droppedReplies() < droppedBefore + 2 && !guard.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            }
            EXPECT_EQ(service().droppedReplies(), droppedBefore + 2);
        }
    }
}

} // namespace
