#pragma once

#include "Platform/Security/Keychain/Keychain.h"
#include "Platform/SystemConfiguration/NetworkManager/L2TPPluginLeftovers.h"
#include "Platform/SystemConfiguration/NetworkManager/L2TPServiceSettings.h"
#include "Platform/SystemConfiguration/SCConnectionBackend.h"
#include "Platform/Threading/Mutex.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VpnStateReceiver;

// Carries L2TP services out through NetworkManager and its L2TP plug-in, over
// the system D-Bus. Applying preferences records each enabled L2TP service of
// the current set. Starting one hands NetworkManager an unsaved VPN profile of
// the service's name, visible to root only, with the secrets read from the
// keychain items that the service names, and activates it. Unsaved does not
// mean in memory only: NetworkManager keeps such a profile, secrets in clear,
// in /run/NetworkManager/system-connections (root, 0600), and the plug-in
// writes the pre-shared key to its own secrets file under /etc/ipsec.d. So
// each attempt ends, failed or disconnected, by deleting the profile and what
// the plug-in left. A start waits for the plug-in of an earlier attempt to
// leave the bus, since NetworkManager fails a start that reaches a plug-in on
// its way out. NetworkManager's VPN state changes become connection statuses.
class NetworkManagerBackend : public SCConnectionBackend {
public:
    struct Options {
        // Empty: the system bus.
        std::string busAddress;
        // Where NetworkManager's VPN plug-ins are described.
        std::vector<std::string> pluginDirectories = {"/usr/lib/NetworkManager/VPN",
                                                      "/etc/NetworkManager/VPN"};
        L2TPPluginLeftovers leftovers;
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
        std::optional<L2TPServiceSettings> service;
        // The identifier of the profile of the last attempt.
        std::string profileUuid;
        std::string activePath;
        SCNetworkConnectionStatus status = kSCNetworkConnectionDisconnected;
        std::optional<int> lastCause;
        // From start() until the attempt has ended.
        bool attempting = false;
        // Started, but held back until the plug-in of an earlier attempt is gone.
        bool waitingForPlugin = false;
        // NetworkManager reports a deactivation as "activated" until it ends.
        bool stopping = false;
    };
    struct HeardState {
        unsigned state;
        unsigned reason;
    };
    struct Change {
        std::string serviceID;
        SCNetworkConnectionStatus status;
        // The identifier of the profile to delete once the attempt has ended.
        std::string endedProfile;
    };

    // NetworkManager answers on the bus and has the L2TP plug-in.
    bool reachable(std::string& error) const;
    bool pluginRuns() const;
    bool readSecrets(const L2TPServiceSettings& service, std::string& password,
                     std::string& sharedSecret, std::string& error) const;
    // Adds the profile and activates it; on failure nothing of it is left.
    bool activate(const std::string& serviceID, std::string& error) EXCLUDES(mutex_);
    // Deletes the profile of `uuid` that NetworkManager holds, if any.
    void deleteProfile(const std::string& uuid) const;
    // Ends an attempt that never reached NetworkManager's activation.
    void endWithoutActivation(const std::string& serviceID, unsigned reason) EXCLUDES(mutex_);
    void report(const std::optional<Change>& change) EXCLUDES(mutex_);
    void vpnStateChanged(const std::string& activePath, unsigned state, unsigned reason)
        EXCLUDES(mutex_);
    void pluginLeftTheBus() EXCLUDES(mutex_);
    // Records a state heard for an activation; answers the change to report,
    // if any.
    std::optional<Change> record(const std::string& activePath, HeardState heard) REQUIRES(mutex_);
    bool attemptLives() const REQUIRES(mutex_);

    const Keychain keychain_;
    const Options options_;
    const std::string busName_;
    Mutex mutex_;
    std::map<std::string, Connection> connections_ GUARDED_BY(mutex_); // by service ID
    // States heard for an activation before its start knew its path.
    std::map<std::string, HeardState> unclaimed_ GUARDED_BY(mutex_);
    VpnStateReceiver* receiver_ = nullptr; // lives on the Qt event thread
};
