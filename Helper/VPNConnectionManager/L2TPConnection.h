#pragma once

#include "Helper/VPNConnectionManager/VPNRoad.h"
#include "Platform/SystemConfiguration/NetworkSystem.h"
#include "Platform/SystemConfiguration/SCNetworkService.h"
#include "Platform/SystemConfiguration/SCPreferences.h"
#include "Platform/Threading/Mutex.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

class L2TPSession;

// The L2TP road: writes the network service "Kavrin" (PPP over L2TP with an
// IPsec pre-shared key) into the network preferences, keeps its password and
// shared secret as System keychain items, and has the system start the
// service's connection, waiting for its status on this thread's run loop. The
// worker stops the connection on Disconnect. Service and items stay in place
// afterwards; the next Connect replaces them.
class L2TPConnection : public VPNRoad {
public:
    static constexpr const char* kVendorName = "Kavrin";
    static constexpr const char* kVPNName = "Kavrin";
    // How long the system may take to report the end of a start or stop.
    static constexpr std::chrono::milliseconds kStartBound = std::chrono::seconds(60);
    static constexpr std::chrono::milliseconds kStopBound = std::chrono::seconds(30);

    struct Environment {
        NetworkSystem system;
        std::string keychainPath;
        std::chrono::milliseconds startBound = kStartBound;
        std::chrono::milliseconds stopBound = kStopBound;
    };

    explicit L2TPConnection(Environment environment);

    bool connect(const kavrin::Server& server, VPNConnectionManager& manager) override;
    // Stops the connection that a Connect is waiting for.
    void interruptConnect() override EXCLUDES(mutex_);

    static nlohmann::json l2tpConfigForServiceID(const std::string& serviceID,
                                                 const kavrin::Server& server);
    static nlohmann::json l2tpIPSecConfigForServiceID(const std::string& serviceID,
                                                      const kavrin::Server& server);

private:
    // Steps of connect(); each logs its own failure and answers false.
    std::shared_ptr<SCPreferences> openPreferences();
    bool removeExistingServices(const std::shared_ptr<SCPreferences>& preferences);
    std::optional<SCNetworkService> createService(const std::shared_ptr<SCPreferences>& preferences,
                                                  const kavrin::Server& server);
    bool configureService(SCPreferences& preferences, SCNetworkService& service,
                          const kavrin::Server& server);
    bool commitAndApply(SCPreferences& preferences);

    const Environment environment_;
    Mutex mutex_;
    // The session whose start a Connect is waiting for.
    std::shared_ptr<L2TPSession> starting_ GUARDED_BY(mutex_);
};
