#pragma once

#include <string>

// What NetworkManager needs of one L2TP service of the preferences.
struct L2TPServiceSettings {
    std::string serviceID;
    std::string name;
    std::string gateway;
    std::string user;
    // Services of the keychain items that hold the secrets.
    std::string passwordItem;
    std::string sharedSecretItem;
};
