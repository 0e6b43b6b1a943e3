#pragma once

#include "Platform/Security/Keychain/Keychain.h"
#include "Platform/SystemConfiguration/SCConnectionBackend.h"
#include "Platform/Threading/Mutex.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VpnStateReceiver;

// Carries L2TP services out through NetworkManager and its L2TP plug-in, over
// the system D-Bus. Applying preferences makes each enabled L2TP service of
// the current set one unsaved NetworkManager VPN connection of the service's
// name, with the secrets read from the keychain items that the service names;
// unsaved, so that the secrets stay in NetworkManager's memory and reach no
// file. Start and stop activate and deactivate it; NetworkManager's VPN state
// changes become connection statuses.
class NetworkManagerBackend : public SCConnectionBackend {
public:
    struct Options {
        // Empty: the system bus.
        std::string busAddress;
        // Where NetworkManager's VPN plug-ins are described.
        std::vector<std::string> pluginDirectories = {"/usr/lib/NetworkManager/VPN",
                                                      "/etc/NetworkManager/VPN"};
    };

    NetworkManagerBackend(Keychain keychain, Options options);
    ~NetworkManagerBackend() override;

    bool apply(const nlohmann::json& preferences, std::string& error) override;
    SCNetworkConnectionStatus status(const std::string& serviceID) override;
    nlohmann::json extendedStatus(const std::string& serviceID) override;
    bool start(const std::string& serviceID, const nlohmann::json& userOptions,
               std::string& error) override;
    bool stop(const std::string& serviceID, std::string& error) override;

private:
    struct Connection {
        std::string settingsPath;
        std::string activePath;
        SCNetworkConnectionStatus status = kSCNetworkConnectionDisconnected;
        std::optional<int> lastCause;
    };
    struct HeardState {
        unsigned state;
        unsigned reason;
    };

    // NetworkManager answers on the bus and has the L2TP plug-in.
    bool reachable(std::string& error) const;
    bool readSecrets(const std::string& passwordItem, const std::string& account,
                     const std::string& sharedSecretItem, std::string& password,
                     std::string& sharedSecret, std::string& error) const;
    void vpnStateChanged(const std::string& activePath, unsigned state, unsigned reason)
        EXCLUDES(mutex_);
    struct Change {
        std::string serviceID;
        SCNetworkConnectionStatus status;
    };

    // Records a state heard for an activation; answers the change to report,
    // if any.
    std::optional<Change> record(const std::string& activePath, HeardState heard) REQUIRES(mutex_);

    const Keychain keychain_;
    const Options options_;
    const std::string busName_;
    Mutex mutex_;
    std::map<std::string, Connection> connections_ GUARDED_BY(mutex_); // by service ID
    // States heard for an activation before its start knew its path.
    std::map<std::string, HeardState> unclaimed_ GUARDED_BY(mutex_);
    VpnStateReceiver* receiver_ = nullptr; // lives on the Qt event thread
};
