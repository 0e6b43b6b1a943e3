/*
 * Builds the JSON bodies of the service's replies from fixture.json, which the constructor reads
 * once. The methods after it only read that data, so a sign-up or a password reset changes nothing
 * for later requests. Server entries take their host from hostOf() by their place in the list,
 * which keeps the host of a fixture server the same in the protocol lists and the full list. A
 * field missing from the fixture makes at() throw when a reply needs it.
 */
#include "tests/support/webservice/FixtureData.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

using nlohmann::json;

namespace {

// nlohmann::json makes an object, not an array, of a braced list whose elements are all pairs that
// begin with a text; the replies below rely on this too.
json resultReply(bool success, const std::string& message) {
    return {{"result", success ? "success" : "error"}, {"message", message}};
}

bool contains(const json& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// OpenVPN servers listen where the test OpenVPN server does.
std::string portOf(const json& fixture, const std::string& protocol) {
    // Of the other protocols only pptp is told apart; whatever else is asked for gets the l2tp
    // port.
    if (protocol == "tcp" || protocol == "udp") {
        return std::to_string(fixture.at("openvpnPort").get<int>());
    }
    return protocol == "pptp" ? "1723" : "1701";
}

} // namespace

FixtureData::FixtureData(std::string dataDir, std::vector<std::string> serverHosts)
    : dataDir_(std::move(dataDir)), serverHosts_(std::move(serverHosts)) {
    // The path is built from the member because the parameter has been moved from by now. A
    // missing file throws here and malformed JSON throws in parse(), so no object exists without
    // its fixture.
    std::ifstream file(dataDir_ + "/fixture.json");
    if (!file) {
        throw std::runtime_error("cannot read " + dataDir_ + "/fixture.json");
    }
    fixture_ = json::parse(file);
}

// Ids and ports travel as texts, as the service's database gives them.
json FixtureData::protocolList(const std::string& protocol) const {
    json servers = json::array();
    const json& fixtureServers = fixture_.at("servers");
    // The index also counts the servers skipped below. With hosts A and B the third server gets A
    // in each protocol list, even where it is the only entry.
    for (std::size_t index = 0; index < fixtureServers.size(); ++index) {
        const json& server = fixtureServers[index];
        if (!contains(server.at("protocols"), protocol)) {
            continue;
        }
        servers.push_back({{"id", std::to_string(server.at("id").get<int>())},
                           {"country", server.at("country")},
                           {"name", server.at("name")},
                           {"dns", hostOf(index)},
                           {"port", portOf(fixture_, protocol)},
                           {"protocol", protocol}});
    }
    return {{"status", 1}, {"server", servers}};
}

json FixtureData::serverList() const {
    json servers = json::array();
    const json& fixtureServers = fixture_.at("servers");
    for (std::size_t index = 0; index < fixtureServers.size(); ++index) {
        const json& server = fixtureServers[index];
        // A server names its country by key; the entry found supplies the name shown and the ISO
        // code for the flag.
        const json* home = country(server.at("country").get<std::string>());
        const json& protocols = server.at("protocols");
        // Yes and no travel as the texts "1" and "0", not as JSON booleans.
        const auto flag = [&](const char* name) {
            return contains(protocols, name) ? "1" : "0";
        };
        // One entry stands for a server with all its protocols, so it has flags for them and a
        // single port, the OpenVPN one. The psk flag follows l2tp.
        servers.push_back({{"sid", std::to_string(server.at("id").get<int>())},
                           {"country", home->at("name").get<std::string>() + " - " +
                                           server.at("name").get<std::string>()},
                           {"dns", hostOf(index)},
                           {"port", std::to_string(fixture_.at("openvpnPort").get<int>())},
                           {"psk", flag("l2tp")},
                           {"pptp", flag("pptp")},
                           {"l2tp", flag("l2tp")},
                           {"tcp", flag("tcp")},
                           {"udp", flag("udp")},
                           {"openconnect", "0"},
                           {"ikev2", "0"},
                           {"sstp", "0"},
                           {"p2p", server.at("p2p")},
                           {"videostreaming", server.at("videostreaming")},
                           {"security", server.at("security")},
                           {"voip", server.at("voip")},
                           {"enable", "1"},
                           {"maintmode", server.at("maintmode")},
                           {"iso", home->at("iso")},
                           {"free", server.at("free")},
                           {"flag", home->at("iso").get<std::string>() + ".png"},
                           {"fav", "0"}});
    }
    return {{"error", "0"}, {"message", "success"}, {"servers", servers}};
}

json FixtureData::generatedList(const std::string& protocol, int count) const {
    const json& countries = fixture_.at("countries");
    const auto countryCount = static_cast<long long>(countries.size());
    json servers = json::array();
    for (int index = 0; index < count; ++index) {
        // Spreads the servers evenly over the countries in their order: with 4 countries and 10
        // servers, indexes 0 to 2 get the first country, 3 and 4 the second, 5 to 7 the third, 8
        // and 9 the last. As index is below count, the result stays below the number of countries.
        // The product is a long long, so large counts do not overflow it, and a count of 0 never
        // reaches the division.
        const json& home = countries.at(static_cast<size_t>(index * countryCount / count));
        // Ids run from 100000, and the number in the name runs through the whole list, not per
        // country: in the example above the second country starts with number 4.
        servers.push_back(
            {{"id", std::to_string(100000 + index)},
             {"country", home.at("key")},
             {"name", home.at("name").get<std::string>() + " " + std::to_string(index + 1)},
             {"dns", hostOf(static_cast<std::size_t>(index))},
             {"port", portOf(fixture_, protocol)},
             {"protocol", protocol}});
    }
    return {{"status", 1}, {"server", servers}};
}

std::map<std::string, std::string> FixtureData::isoByCountryKey() const {
    std::map<std::string, std::string> isoByKey;
    for (const json& entry : fixture_.at("countries")) {
        // For a key listed twice emplace keeps the first entry, the same one country() finds.
        isoByKey.emplace(entry.at("key").get<std::string>(), entry.at("iso").get<std::string>());
    }
    return isoByKey;
}

// Either the login or the e-mail address is accepted, and the reply gives the account's own e-mail
// address whichever was used. A refusal keeps the same fields with null values, and its result is
// "failed", not the "error" of resultReply().
json FixtureData::signIn(const std::string& email, const std::string& password) const {
    const json& account = fixture_.at("account");
    if (!isAccount(email) || password != account.at("password").get<std::string>()) {
        return {{"result", "failed"}, {"name", nullptr}, {"email", nullptr}, {"products", nullptr}};
    }
    return {{"result", "success"},
            {"name", account.at("name")},
            {"email", account.at("email")},
            {"products", account.at("products")}};
}

json FixtureData::signUp(const std::string& email, const std::string& name) const {
    // The form of the input is checked first, so the account's login, if it has no @, gets this
    // message and not the one about an existing account.
    if (email.find('@') == std::string::npos || name.empty()) {
        return resultReply(false, "Please enter your name and a valid e-mail address.");
    }
    if (isAccount(email)) {
        return resultReply(false, "An account with this e-mail address already exists.");
    }
    return resultReply(true, "Your account has been created; the password is on its way to " +
                                 email + ".");
}

json FixtureData::passwordReset(const std::string& email) const {
    if (!isAccount(email)) {
        return resultReply(false, "No account uses this e-mail address.");
    }
    return resultReply(true, "A password reset link has been sent to your e-mail address.");
}

json FixtureData::publicAddress(const std::string& clientAddress) const {
    // The country is the fixture's whatever the address is; no lookup takes place.
    return {{"country", fixture_.at("publicAddressCountry")}, {"ip", clientAddress}};
}

bool FixtureData::isAccount(const std::string& email) const {
    const json& account = fixture_.at("account");
    // Both comparisons are exact, so a difference in case makes it another address.
    return email == account.at("login").get<std::string>() ||
           email == account.at("email").get<std::string>();
}

json FixtureData::hostOf(std::size_t index) const {
    if (serverHosts_.empty()) {
        return fixture_.at("vpnHost");
    }
    // Hosts are handed out in turn: with two of them, indexes 0 and 2 get the first and index 1
    // the second. The check for an empty list above also keeps the remainder from dividing by
    // zero.
    return serverHosts_[index % serverHosts_.size()];
}

// The pointer leads into fixture_, so it is valid only as long as this object; an unknown key
// gives null.
const json* FixtureData::country(const std::string& key) const {
    for (const json& entry : fixture_.at("countries")) {
        if (entry.at("key").get<std::string>() == key) {
            return &entry;
        }
    }
    return nullptr;
}
