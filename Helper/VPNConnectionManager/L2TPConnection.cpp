/*
 * Brings up an L2TP over IPSec connection through the system's network preferences. connect()
 * checks the server's values, removes old services of the same name, creates and configures a new
 * one, and then runs a session for it on a client thread. Passwords go into the keychain, while
 * the service's settings hold only references derived from the service ID. `starting_`, guarded by
 * `mutex_`, lets interruptConnect() reach the session while its start is under way.
 */
#include "Helper/VPNConnectionManager/L2TPConnection.h"

#include "Helper/VPNConnectionManager/Config/ConfigValueCheck.h"
#include "Helper/VPNConnectionManager/KeychainItems.h"
#include "Helper/VPNConnectionManager/L2TPSession.h"
#include "Helper/VPNConnectionManager/L2TPValueCheck.h"
#include "Helper/VPNConnectionManager/VPNConnectionManager.h"
#include "Platform/SystemConfiguration/NetworkAuthorization.h"
#include "Platform/SystemConfiguration/SCError.h"
#include "Platform/SystemConfiguration/SCNetworkSet.h"
#include "Platform/SystemConfiguration/SCSchema.h"
#include "TunnelSecrets.h"

#include "Platform/Log/Log.h"

namespace {

// The address comes from PPP, and the override asks for this service to become the primary one,
// which carries the default route.
nlohmann::json ipv4Settings() {
    return {{kSCPropNetIPv4ConfigMethod, kSCValNetIPv4ConfigMethodPPP},
            {kSCPropNetOverridePrimary, 1}};
}

// Names the keychain item of the shared secret: service ID "X" gives "X.SS". The settings and the
// stored item must use the same name, so both get it from here.
std::string sharedSecretReference(const std::string& serviceID) {
    return serviceID + ".SS";
}

// Logs a failed step with the status of the failed call.
bool failed(const char* format) {
    // `format` must hold exactly one integer conversion. Call this before any other
    // SystemConfiguration call, which could replace the status that SCError() reports. The
    // constant false lets callers return the result directly.
    Log::notice(format, SCError());
    return false;
}

} // namespace

L2TPConnection::L2TPConnection(Environment environment) : environment_(std::move(environment)) {}

nlohmann::json L2TPConnection::l2tpConfigForServiceID(const std::string& serviceID,
                                                      const kavrin::Server& server) {
    // The password entry is not the password itself. With the encryption set to Keychain it names
    // the keychain item to read, and createService() stores the password under that name, the
    // service ID.
    return {{kSCPropNetPPPAuthName, server.login()},
            {kSCPropNetPPPAuthPassword, serviceID},
            {kSCPropNetPPPAuthPasswordEncryption, kSCValNetPPPAuthPasswordEncryptionKeychain},
            {kSCPropNetPPPCommRemoteAddress, server.dns()}};
}

nlohmann::json L2TPConnection::l2tpIPSecConfigForServiceID(const std::string& serviceID,
                                                           const kavrin::Server&) {
    // The server plays no part here, because the shared secret is the same for all servers; only
    // the reference to it depends on the service.
    return {{kSCPropNetIPSecAuthenticationMethod, kSCValNetIPSecAuthenticationMethodSharedSecret},
            {kSCPropNetIPSecSharedSecretEncryption, kSCValNetIPSecSharedSecretEncryptionKeychain},
            {kSCPropNetIPSecSharedSecret, sharedSecretReference(serviceID)}};
}

std::shared_ptr<SCPreferences> L2TPConnection::openPreferences() {
    NetworkAuthorization authorization;
    const int status = NetworkAuthorization::create(authorization);
    std::shared_ptr<SCPreferences> preferences;
    // A refused authorization does not end the attempt: the preferences are then opened without
    // one. The result is null only when the preferences themselves cannot be created.
    if (status == NetworkAuthorization::errAuthorizationSuccess) {
        Log::line("No Auth error");
        preferences =
            SCPreferences::createWithAuthorization(kVendorName, environment_.system, authorization);
    } else {
        Log::notice("Auth error: %d", status);
        preferences = SCPreferences::create(kVendorName, environment_.system);
    }
    if (!preferences) {
        failed("Could not create preferences: %d");
    }
    return preferences;
}

bool L2TPConnection::commitAndApply(SCPreferences& preferences) {
    // Committing stores the changes and applying makes the running system take them up, so the
    // order matters. When applying fails, the changes are already stored.
    if (!preferences.commitChanges()) {
        return failed("Failed to commit preferences changes: %d");
    }
    if (!preferences.applyChanges()) {
        return failed("Failed to apply preferences changes: %d");
    }
    return true;
}

bool L2TPConnection::removeExistingServices(const std::shared_ptr<SCPreferences>& preferences) {
    const auto set = SCNetworkSet::copyCurrent(preferences);
    if (!set) {
        return failed("Failed to copy current set: %d");
    }
    for (SCNetworkService& service : set->copyServices()) {
        // The display name is the only mark of our services, so each service of that name in the
        // current set goes, not just the first.
        if (service.getName() != kVPNName) {
            continue;
        }
        if (!service.remove()) {
            return failed("Failed to remove existing service: %d");
        }
        Log::notice("Removed existing service: %s", service.serviceID().c_str());
    }
    // This runs even when no service matched, so a failing commit stops connect() before it
    // creates anything.
    if (!commitAndApply(*preferences)) {
        return false;
    }
    // Brings this session's view in line with what is now stored, before createService() works on
    // the same preferences.
    preferences->synchronize();
    return true;
}

std::optional<SCNetworkService>
L2TPConnection::createService(const std::shared_ptr<SCPreferences>& preferences,
                              const kavrin::Server& server) {
    auto set = SCNetworkSet::copyCurrent(preferences);
    if (!set) {
        failed("Failed to copy current network set: %d");
        return std::nullopt;
    }
    std::optional<SCNetworkService> service;
    {
        // The layers are stacked from below: L2TP over IPv4, then PPP over L2TP. The service is
        // created on the topmost one.
        const auto bottom = SCNetworkInterface::createWithInterface(SCNetworkInterface::ipv4(),
                                                                    kSCNetworkInterfaceTypeL2TP);
        if (!bottom) {
            failed("Failed to create bottom interface: %d");
            return std::nullopt;
        }
        const auto top =
            SCNetworkInterface::createWithInterface(*bottom, kSCNetworkInterfaceTypePPP);
        if (!top) {
            failed("Failed to create top interface: %d");
            return std::nullopt;
        }
        service = SCNetworkService::create(preferences, *top);
        if (!service) {
            failed("Failed to create service: %d");
            return std::nullopt;
        }
    }
    // removeExistingServices() finds the service by this name on the next connect.
    service->setName(kVPNName);
    const std::string serviceID = service->serviceID();
    // The settings below go to the interface that the service hands out, not to the one built in
    // the block above.
    auto top = service->getInterface();
    if (!top) {
        failed("Failed to get top interface: %d");
        return std::nullopt;
    }
    if (!service->establishDefaultConfiguration()) {
        failed("Failed to establish default configuration: %d");
        return std::nullopt;
    }
    if (!top->setConfiguration(l2tpConfigForServiceID(serviceID, server))) {
        failed("Failed to set configuration: %d");
        return std::nullopt;
    }
    if (!top->setExtendedConfiguration(kSCEntNetIPSec,
                                       l2tpIPSecConfigForServiceID(serviceID, server))) {
        failed("Failed to set extended L2TP configuration: %d");
        return std::nullopt;
    }
    if (!service->establishDefaultConfiguration()) {
        failed("Failed to establish default configuration: %d");
        return std::nullopt;
    }
    if (!set->addService(*service)) {
        failed("Failed to add service: %d");
        return std::nullopt;
    }
    auto ipv4 = service->copyProtocol(kSCNetworkProtocolTypeIPv4);
    if (!ipv4) {
        failed("Failed to copy IPv4 protocol: %d");
        return std::nullopt;
    }
    if (!ipv4->setConfiguration(ipv4Settings())) {
        failed("Failed to set IPv4 protocol configuration: %d");
        return std::nullopt;
    }
    KeychainItems items{Keychain(environment_.keychainPath)};
    // Both items share a label, so the description keeps them apart: createItem() matches on the
    // two together, and with equal descriptions the shared secret would overwrite the password.
    // They are stored before the commit, so the secrets are in place once the service is applied,
    // and a failure here leaves the new service uncommitted.
    if (!items.createItem(kVPNName, serviceID, server.login(), "VPN Password", server.password()) ||
        !items.createItem(kVPNName, sharedSecretReference(serviceID), "", "VPN Shared Secret",
                          kL2TPSharedSecret)) {
        Log::line("Failed to create keychain item");
        return std::nullopt;
    }
    if (!commitAndApply(*preferences)) {
        return std::nullopt;
    }
    return service;
}

// Works on the service that createService() has already committed, after the lock is released. It
// enables the service if needed, sets the same L2TP, IPSec and IPv4 values again and commits a
// second time.
bool L2TPConnection::configureService(SCPreferences& preferences, SCNetworkService& service,
                                      const kavrin::Server& server) {
    const std::string& serviceID = service.serviceID();
    if (!service.getEnabled() && !service.setEnabled(true)) {
        return failed("Failed to enable service: %d");
    }
    auto interface = service.getInterface();
    if (!interface) {
        return failed("Failed to get interface: %d");
    }
    if (!interface->setConfiguration(l2tpConfigForServiceID(serviceID, server))) {
        return failed("Failed to set interface configuration: %d");
    }
    if (!interface->setExtendedConfiguration(kSCEntNetIPSec,
                                             l2tpIPSecConfigForServiceID(serviceID, server))) {
        return failed("Failed to set interface extended configuration: %d");
    }
    if (!service.establishDefaultConfiguration()) {
        return failed("Failed to establish default configuration: %d");
    }
    auto ipv4 = service.copyProtocol(kSCNetworkProtocolTypeIPv4);
    if (!ipv4) {
        return failed("Failed to copy IPv4 protocol: %d");
    }
    if (!ipv4->setConfiguration(ipv4Settings())) {
        return failed("Failed to configure IPv4 protocol: %d");
    }
    return commitAndApply(preferences);
}

void L2TPConnection::interruptConnect() {
    std::shared_ptr<L2TPSession> session;
    {
        // The pointer is copied under the lock and used outside it, so connect() can clear
        // `starting_` without waiting for interrupt() to return. The copy keeps the session alive
        // in the meantime. With no start under way, nothing happens.
        MutexLock guard(mutex_);
        session = starting_;
    }
    if (session) {
        session->interrupt();
    }
}

bool L2TPConnection::connect(const kavrin::Server& server, VPNConnectionManager& manager) {
    // Set before anything else, so that the early returns below need not report a status of their
    // own. The real outcome replaces it at the end.
    manager.setExtStatus(kavrin::OtherFailed);
    // The values reach NetworkManager's settings and its L2TP plug-in's
    // configuration lines: they obey the rules of our own files.
    if (const char* field = refusedServerField(server)) {
        Log::notice("Refused to configure the service: the server's %s holds a character it "
                    "cannot take",
                    field);
        return false;
    }
    // This check is narrower than the one before it: it also limits the host's letters and the
    // lengths of the values.
    if (const char* field = refusedL2TPField(server)) {
        Log::notice("Refused to configure the service: the server's %s is not a value the L2TP "
                    "plug-in takes (a host name of letters, digits, '-' and '.', at most 253 "
                    "characters; login and password at most 255 bytes)",
                    field);
        return false;
    }
    const std::shared_ptr<SCPreferences> preferences = openPreferences();
    if (!preferences || !removeExistingServices(preferences)) {
        return false;
    }
    // Held while the service is created and committed, so that no other writer's changes come in
    // between. The old services were removed and committed before this point.
    if (!preferences->lock()) {
        return failed("Failed to call SCPreferencesLock: %d");
    }
    std::optional<SCNetworkService> service = createService(preferences, server);
    if (!service) {
        // Whatever failed, others may lock the preferences again.
        preferences->unlock();
        return false;
    }
    if (!preferences->unlock()) {
        return failed("Failed to unlock preferences: %d");
    }
    if (!configureService(*preferences, *service, server)) {
        return false;
    }

    const std::shared_ptr<L2TPSession> session = L2TPSession::create(
        environment_.system, service->serviceID(), environment_.startBound, environment_.stopBound);
    if (!session) {
        return false;
    }
    // The start gets the same settings as the stored service, with the keychain reference in place
    // of the password.
    const nlohmann::json userOptions = l2tpConfigForServiceID(service->serviceID(), server);
    // Tells whether the session came up before the worker ran. The closure shares ownership of the
    // flag, so it stays valid even if the worker outlives this call.
    auto broughtUp = std::make_shared<bool>(false);
    // Both closures hold the session by shared pointer but the manager by reference, so the
    // manager must outlive the worker.
    auto worker = std::make_shared<ClientThread>(
        [session, &manager](ClientThread& thread) { return session->block(thread, manager); },
        [session, userOptions, broughtUp, &manager] {
            // Stores the answer and returns it in one step, so the flag matches what the worker is
            // told.
            return *broughtUp = session->beforeStartBlock(userOptions, manager.cancellation());
        });
    // The manager gets the worker before it starts, so it already knows the thread while start()
    // is running.
    manager.setClientThread(worker);
    {
        MutexLock guard(mutex_);
        // Set just before start() and cleared right after it, so interruptConnect() affects a
        // start in progress and not a session that is already running.
        starting_ = session;
    }
    worker->start();
    {
        MutexLock guard(mutex_);
        starting_.reset();
    }

    // Without its worker the tunnel was torn down again: that is no refusal by the peer.
    const bool workerFailed = *broughtUp && !worker->isStarted();
    // A result of 0 alone is not enough. If the session came up with result 0 but the worker did
    // not start, `up` is false.
    const bool up = !workerFailed && session->record().result == 0;
    if (up) {
        manager.setConnectedServer(server);
    } else {
        manager.clearConnectedServer();
    }
    Log::notice("Connection established with status: %s", up ? "Connected" : "Disconnected");
    const std::string extended = session->record().extendedStatus.is_null()
                                     ? "(null)"
                                     : session->record().extendedStatus.dump();
    Log::notice("Extended status: %s", extended.c_str());
    // Three outcomes: success, a worker that did not start although the session came up, and a
    // failed session, which supplies its own status.
    manager.setExtStatus(up             ? kavrin::Success
                         : workerFailed ? kavrin::OtherFailed
                                        : session->failureStatus());
    // Answers from the manager's record rather than from `up`, so a connection that has been
    // cleared there since counts as not connected.
    return manager.connectedServer().has_value();
}
