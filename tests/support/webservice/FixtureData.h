#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

// The development service's fixture (data/fixture.json) and the replies made from it.
class FixtureData {
public:
    // Reads <dataDir>/fixture.json; throws on a missing or malformed file.
    // Servers are reached at the fixture's vpnHost, or spread over
    // `serverHosts` in turn (the n-th fixture server at host n mod count).
    explicit FixtureData(std::string dataDir, std::vector<std::string> serverHosts = {});

    // The per-protocol list of "tcp", "udp", "pptp" or "l2tp" (status 1).
    nlohmann::json protocolList(const std::string& protocol) const;
    // The full server list, as the sign-in screens store it.
    nlohmann::json serverList() const;
    // The per-protocol list of `count` made-up servers, countries in blocks
    // (the first rows share the first country, the last rows the last one).
    nlohmann::json generatedList(const std::string& protocol, int count) const;
    // The ISO code of every fixture country key.
    std::map<std::string, std::string> isoByCountryKey() const;

    // The sign-in reply: the account for its login or e-mail and password, else a refusal.
    nlohmann::json signIn(const std::string& email, const std::string& password) const;
    nlohmann::json signUp(const std::string& email, const std::string& name) const;
    nlohmann::json passwordReset(const std::string& email) const;
    nlohmann::json publicAddress(const std::string& clientAddress) const;

private:
    bool isAccount(const std::string& email) const;
    const nlohmann::json* country(const std::string& key) const;
    // The host of the server at `index` of the fixture (or of a made-up list).
    nlohmann::json hostOf(std::size_t index) const;

    std::string dataDir_;
    std::vector<std::string> serverHosts_;
    nlohmann::json fixture_;
};
