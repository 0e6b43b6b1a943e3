#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>

// The development service's fixture (data/fixture.json) and the replies made from it.
class FixtureData {
public:
    // Reads <dataDir>/fixture.json; throws on a missing or malformed file.
    explicit FixtureData(std::string dataDir);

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

    std::string dataDir_;
    nlohmann::json fixture_;
};
