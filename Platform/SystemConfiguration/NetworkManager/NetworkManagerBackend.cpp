/*
 * Runs L2TP connections through NetworkManager over D-Bus and keeps their state by service
 * identifier. apply() loads the services; start() activates one at once or waits until an earlier
 * plug-in process has left the bus; activate() adds a profile and asks for its activation. State
 * signals come in through the receiver, record() matches them to a service by active path, and
 * report() cleans up and notifies. Callers and signals share connections_ and unclaimed_ under
 * mutex_, which is released before blocking bus calls and notifications.
 */
#include "Platform/SystemConfiguration/NetworkManager/NetworkManagerBackend.h"

#include "Platform/SystemConfiguration/NetworkManager/NetworkManagerSettings.h"
#include "Platform/SystemConfiguration/NetworkManager/NetworkManagerVpnState.h"
#include "Platform/SystemConfiguration/NetworkManager/QtEventThread.h"
#include "Platform/SystemConfiguration/NetworkManager/VpnStateReceiver.h"
#include "Platform/SystemConfiguration/SCSchema.h"

#include "Platform/Log/Log.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>

#include <atomic>
#include <filesystem>

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kSettingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.NetworkManager.Settings");
const QString kConnectionInterface =
    QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
const QString kVpnInterface = QStringLiteral("org.freedesktop.NetworkManager.VPN.Connection");
// The L2TP plug-in's name on the bus while it runs.
const QString kPluginService = QStringLiteral("org.freedesktop.NetworkManager.l2tp");
// The limit for one blocking call(); when it runs out the reply is an error message, which
// failed() picks up.
constexpr int kCallTimeoutMs = 25000;

// Each backend's own bus connection, under a name that is Qt's key for it in
// this process only (the bus gives the connection a unique name of its own).
std::string uniqueBusName() {
    // Atomic, so that backends made on different threads get different names; the first is
    // networkmanager-backend-0.
    static std::atomic<int> counter{0};
    return "networkmanager-backend-" + std::to_string(counter++);
}

// Looks the connection up by its name and blocks the calling thread until a reply, an error or the
// timeout. The signal handlers need mutex_ too, so callers do not hold it while they wait here.
QDBusMessage call(const std::string& busName, const QString& path, const QString& interface,
                  const QString& method, const QList<QVariant>& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection(QString::fromStdString(busName))
        .call(message, QDBus::Block, kCallTimeoutMs);
}

// Sets `error` only for an error reply; otherwise the caller's text is left alone.
bool failed(const QDBusMessage& reply, std::string& error) {
    if (reply.type() != QDBusMessage::ErrorMessage) {
        return false;
    }
    error = "NetworkManager: " + reply.errorMessage().toStdString();
    return true;
}

// Empty when the reply has no arguments or its first one is not an object path.
QString firstPath(const QDBusMessage& reply) {
    return reply.arguments().isEmpty() ? QString()
                                       : reply.arguments().first().value<QDBusObjectPath>().path();
}

QVariant objectPath(const std::string& path) {
    return QVariant::fromValue(QDBusObjectPath(QString::fromStdString(path)));
}

} // namespace

NetworkManagerBackend::NetworkManagerBackend(Keychain keychain, Options options)
    : keychain_(std::move(keychain)), options_(std::move(options)), busName_(uniqueBusName()) {
    // A QObject belongs to the thread that makes it and gets its queued signals there, so the
    // receiver is made, and later deleted, through the event thread.
    QtEventThread::shared().invoke([this] {
        NetworkManagerSettings::registerTypes();
        const QString name = QString::fromStdString(busName_);
        // An empty busAddress means the system bus; anything else is the address of the bus to
        // join.
        QDBusConnection bus =
            options_.busAddress.empty()
                ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, name)
                : QDBusConnection::connectToBus(QString::fromStdString(options_.busAddress), name);
        receiver_ = new VpnStateReceiver(
            [this](const QString& path, uint state, uint reason) {
                vpnStateChanged(path.toStdString(), state, reason);
            },
            [this] { pluginLeftTheBus(); });
        // The empty path subscribes to the signal of every VPN connection, so the handler is given
        // the path and record() works out whose it is.
        bus.connect(kService, QString(), kVpnInterface, QStringLiteral("VpnStateChanged"),
                    receiver_, SLOT(vpnStateChanged(QDBusMessage)));
        // The argument match lets through only changes of the plug-in's own name; without it every
        // name that comes or goes on the bus would be delivered.
        bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"),
                    {kPluginService}, QString(), receiver_,
                    SLOT(nameOwnerChanged(QString, QString, QString)));
    });
}

NetworkManagerBackend::~NetworkManagerBackend() {
    QtEventThread::shared().invoke([this] {
        // The receiver's callbacks capture this backend, so it has to be gone before the members
        // they use are destroyed.
        delete receiver_;
        QDBusConnection::disconnectFromBus(QString::fromStdString(busName_));
    });
}

// Checks the bus, then NetworkManager's name on it, then the plug-in's .name file in one of the
// configured directories. The first check that fails sets `error`. A directory that cannot be
// examined counts as not holding the file.
bool NetworkManagerBackend::reachable(std::string& error) const {
    const QDBusConnection bus(QString::fromStdString(busName_));
    if (!bus.isConnected()) {
        error = "NetworkManager cannot be reached: no system bus (" +
                bus.lastError().message().toStdString() + ")";
        return false;
    }
    if (!bus.interface()->isServiceRegistered(kService)) {
        error = "NetworkManager is not running";
        return false;
    }
    for (const std::string& directory : options_.pluginDirectories) {
        std::error_code code;
        if (std::filesystem::exists(directory + "/nm-l2tp-service.name", code)) {
            return true;
        }
    }
    error = "NetworkManager's L2TP plug-in is not installed (package network-manager-l2tp)";
    return false;
}

// Asks the bus rather than connections_, so a plug-in process still there from an earlier
// connection counts too.
bool NetworkManagerBackend::pluginRuns() const {
    return QDBusConnection(QString::fromStdString(busName_))
        .interface()
        ->isServiceRegistered(kPluginService);
}

// The password is looked up by item and user, the shared secret by item alone. `password` is
// already filled when the second lookup fails, so the outputs are for use only when this returns
// true.
bool NetworkManagerBackend::readSecrets(const L2TPServiceSettings& service, std::string& password,
                                        std::string& sharedSecret, std::string& error) const {
    KeychainItemRef ref = 0;
    KeychainItem item;
    if (keychain_.findGenericPassword(service.passwordItem, service.user, ref) != errSecSuccess ||
        keychain_.copyItem(ref, item) != errSecSuccess) {
        error = "no keychain item " + service.passwordItem;
        return false;
    }
    password = item.secret;
    if (keychain_.findByService(service.sharedSecretItem, item) != errSecSuccess) {
        error = "no keychain item " + service.sharedSecretItem;
        return false;
    }
    sharedSecret = item.secret;
    return true;
}

// The preferences are parsed before anything is touched, so an error leaves the present services
// as they were. With A attempting and B idle, applying a set that holds only C drops B, keeps A
// without its settings and adds C.
bool NetworkManagerBackend::apply(const nlohmann::json& preferences, std::string& error) {
    std::vector<L2TPServiceSettings> services;
    if (!NetworkManagerSettings::l2tpServices(preferences, services, error)) {
        return false;
    }
    MutexLock guard(mutex_);
    // Each Connect makes a new service: forget those gone whose attempt is over.
    std::erase_if(connections_, [](const auto& entry) { return !entry.second.attempting; });
    // An attempt missing from the new set keeps its entry, so its state signals still find it and
    // its profile is deleted at the end. Without settings, status() calls it invalid and start()
    // refuses it.
    for (auto& [serviceID, connection] : connections_) {
        connection.service.reset();
    }
    for (const L2TPServiceSettings& service : services) {
        // A running attempt that is still in the set gets its settings back with its status and
        // path untouched; an idle service begins again with a fresh entry.
        connections_[service.serviceID].service = service;
    }
    return true;
}

// Invalid covers three cases: NetworkManager or its plug-in cannot be used, the service is
// unknown, or apply() has taken its settings away. The bus is asked before the lock is taken.
SCNetworkConnectionStatus NetworkManagerBackend::status(const std::string& serviceID) {
    std::string error;
    if (!reachable(error)) {
        return kSCNetworkConnectionInvalid;
    }
    MutexLock guard(mutex_);
    const auto found = connections_.find(serviceID);
    return found == connections_.end() || !found->second.service ? kSCNetworkConnectionInvalid
                                                                 : found->second.status;
}

// Null for a service without an entry. Unlike status() this does not ask the bus. The last cause
// stays readable after an attempt has ended, until start() resets it or apply() drops the entry.
nlohmann::json NetworkManagerBackend::extendedStatus(const std::string& serviceID) {
    MutexLock guard(mutex_);
    const auto found = connections_.find(serviceID);
    if (found == connections_.end()) {
        return nullptr;
    }
    nlohmann::json extended = {{"Status", found->second.status}};
    if (found->second.lastCause) {
        extended[kSCEntNetPPP] = {{kSCPropNetPPPLastCause, *found->second.lastCause}};
    }
    return extended;
}

// True means that the attempt is under way, not that it is connected; the outcome arrives later as
// a status change.
bool NetworkManagerBackend::start(const std::string& serviceID, const nlohmann::json&,
                                  std::string& error) {
    if (!reachable(error)) {
        return false;
    }
    {
        MutexLock guard(mutex_);
        Connection& connection = connections_[serviceID];
        if (!connection.service) {
            error = "service " + serviceID + " is no L2TP service of the current set";
            return false;
        }
        // The flag stays set while the service is connected too, so a second start is refused
        // until the connection has ended.
        if (connection.attempting) {
            error = "service " + serviceID + " is already started";
            return false;
        }
        connection.attempting = true;
        // Set before the plug-in is looked for, so that its leaving the bus
        // in between finds this start waiting.
        connection.waitingForPlugin = true;
        connection.stopping = false;
        connection.lastCause.reset();
        connection.status = kSCNetworkConnectionConnecting;
    }
    // The attempt is left waiting here, and pluginLeftTheBus() activates it once the old process
    // is gone.
    if (pluginRuns()) {
        Log::notice("Waiting for NetworkManager's L2TP plug-in to end its earlier connection");
        notify(serviceID, kSCNetworkConnectionConnecting);
        return true;
    }
    {
        MutexLock guard(mutex_);
        Connection& connection = connections_[serviceID];
        // Whoever clears this flag under the lock decides what becomes of the start. That keeps
        // this thread and pluginLeftTheBus() from both activating it, and lets stop() cancel it.
        if (!connection.waitingForPlugin) {
            return true; // the plug-in's leaving has started it already
        }
        connection.waitingForPlugin = false;
    }
    return activate(serviceID, error);
}

// Call without mutex_, once waitingForPlugin is cleared and no plug-in runs. On failure the entry
// is back to disconnected and `error` is set, but telling the listeners is left to the caller.
bool NetworkManagerBackend::activate(const std::string& serviceID, std::string& error) {
    L2TPServiceSettings service;
    {
        MutexLock guard(mutex_);
        // A copy, since apply() may replace the settings while the calls below block without the
        // lock.
        service = *connections_[serviceID].service;
    }
    // Derived from the name and not from the service identifier, so a profile left by an earlier
    // attempt is found even when the service has a new identifier.
    const QString uuid = NetworkManagerSettings::connectionUuid(service.name);
    const auto giveUp = [&] {
        MutexLock guard(mutex_);
        Connection& connection = connections_[serviceID];
        connection.attempting = false;
        connection.status = kSCNetworkConnectionDisconnected;
        return false;
    };
    // No plug-in runs: whatever an earlier attempt left is of no use now.
    options_.leftovers.remove(uuid.toStdString());
    deleteProfile(uuid.toStdString());
    std::string password;
    std::string sharedSecret;
    if (!readSecrets(service, password, sharedSecret, error)) {
        return giveUp();
    }
    const QVariant settings =
        QVariant::fromValue(NetworkManagerSettings::connection(service, password, sharedSecret));
    // The profile carries both secrets; this call adds it without saving it to disk as a lasting
    // one.
    const QDBusMessage added = call(busName_, kSettingsPath, kSettingsInterface,
                                    QStringLiteral("AddConnectionUnsaved"), {settings});
    if (failed(added, error)) {
        return giveUp();
    }
    const std::string settingsPath = firstPath(added).toStdString();
    {
        MutexLock guard(mutex_);
        // Stored before the activation, so that record() can pass the profile on for deletion
        // however soon the attempt ends.
        connections_[serviceID].profileUuid = uuid.toStdString();
    }
    // Given as device and as specific object, this path leaves both choices to NetworkManager.
    const QDBusObjectPath none(QStringLiteral("/"));
    const QDBusMessage reply =
        call(busName_, kManagerPath, kService, QStringLiteral("ActivateConnection"),
             {objectPath(settingsPath), QVariant::fromValue(none), QVariant::fromValue(none)});
    if (failed(reply, error)) {
        deleteProfile(uuid.toStdString());
        return giveUp();
    }
    const std::string activePath = firstPath(reply).toStdString();
    std::optional<Change> change;
    bool stopAsked = false;
    {
        MutexLock guard(mutex_);
        Connection& connection = connections_[serviceID];
        connection.activePath = activePath;
        stopAsked = connection.stopping;
        // The signal thread can hear of this path before the reply has brought it here. record()
        // then found no owner and kept the state; without this lookup an early failure would be
        // lost and the service would stay connecting.
        const auto heard = unclaimed_.find(activePath);
        const std::optional<HeardState> early =
            heard == unclaimed_.end() ? std::nullopt : std::optional(heard->second);
        // `early` is a copy, so it outlives the clearing, which also drops states heard of other
        // VPN connections.
        unclaimed_.clear();
        if (early) {
            change = record(activePath, *early);
        }
    }
    report(change);
    // A stop() that came before the path was known could only set the flag, so the deactivation is
    // sent from here.
    if (stopAsked) {
        call(busName_, kManagerPath, kService, QStringLiteral("DeactivateConnection"),
             {objectPath(activePath)});
    }
    return true;
}

// Any error from the lookup is taken as no such profile and passed over quietly, as before a first
// start. Only a failed deletion is logged.
void NetworkManagerBackend::deleteProfile(const std::string& uuid) const {
    const QDBusMessage found =
        call(busName_, kSettingsPath, kSettingsInterface, QStringLiteral("GetConnectionByUuid"),
             {QString::fromStdString(uuid)});
    if (found.type() == QDBusMessage::ErrorMessage) {
        return;
    }
    const QDBusMessage deleted =
        call(busName_, firstPath(found), kConnectionInterface, QStringLiteral("Delete"), {});
    if (deleted.type() == QDBusMessage::ErrorMessage) {
        Log::notice("Could not delete the VPN profile from NetworkManager: %s",
                    deleted.errorMessage().toStdString().c_str());
    }
}

// An attempt that never got an active path has no state signal to end it, so the status, cause and
// notification are produced here. Call without mutex_.
void NetworkManagerBackend::endWithoutActivation(const std::string& serviceID, unsigned reason) {
    {
        MutexLock guard(mutex_);
        Connection& connection = connections_[serviceID];
        connection.attempting = false;
        connection.waitingForPlugin = false;
        connection.status = kSCNetworkConnectionDisconnected;
        connection.lastCause = NetworkManagerVpnState::lastCause(reason);
    }
    notify(serviceID, kSCNetworkConnectionDisconnected);
}

// A start still waiting for the plug-in ends at once, one without a path yet is marked for
// activate() to take down, and one with a path is deactivated over the bus. In the last two cases
// the status changes only when the signal of the end arrives.
bool NetworkManagerBackend::stop(const std::string& serviceID, std::string& error) {
    std::string activePath;
    {
        MutexLock guard(mutex_);
        Connection& connection = connections_[serviceID];
        if (connection.waitingForPlugin) {
            connection.waitingForPlugin = false;
        } else if (!connection.attempting) {
            error = "service " + serviceID + " is not active";
            return false;
        } else {
            // Without a path yet, the start deactivates it once it has one.
            connection.stopping = true;
            activePath = connection.activePath;
            if (activePath.empty()) {
                return true;
            }
        }
    }
    // Only a start that was waiting for the plug-in gets here with an empty path; the other case
    // without one has returned above.
    if (activePath.empty()) {
        Log::notice("VPN connection stopped before NetworkManager started it");
        endWithoutActivation(serviceID, NetworkManagerVpnState::kReasonUserDisconnected);
        return true;
    }
    const QDBusMessage reply =
        call(busName_, kManagerPath, kService, QStringLiteral("DeactivateConnection"),
             {objectPath(activePath)});
    return !failed(reply, error);
}

// Call with mutex_ held, and pass the result to report() after releasing it. Nothing is returned
// for a state without a matching status, for a connected state overtaken by a stop, or for a path
// that no entry has.
std::optional<NetworkManagerBackend::Change>
NetworkManagerBackend::record(const std::string& activePath, HeardState heard) {
    const auto status = NetworkManagerVpnState::status(heard.state);
    for (auto& [serviceID, connection] : connections_) {
        if (connection.activePath != activePath) {
            continue;
        }
        // A connected state that was already on its way when stop() was called must not show the
        // service as connected while it is being taken down.
        if (!status || (*status == kSCNetworkConnectionConnected && connection.stopping)) {
            return std::nullopt;
        }
        connection.status = *status;
        Change change{serviceID, *status, {}};
        if (*status == kSCNetworkConnectionDisconnected) {
            Log::notice("NetworkManager ended the VPN connection: reason %u (%s)", heard.reason,
                        NetworkManagerVpnState::reasonText(heard.reason));
            connection.lastCause = NetworkManagerVpnState::lastCause(heard.reason);
            // Clearing the path keeps a repeated end signal from being reported twice, and
            // clearing the flags lets the next start() in.
            connection.activePath.clear();
            connection.attempting = false;
            connection.stopping = false;
            // Filled only for an end; report() takes a non-empty value as the sign to clean up.
            change.endedProfile = connection.profileUuid;
        }
        return change;
    }
    // Kept for activate() to claim. Only the latest state of a path is held, so of two heard
    // before the claim the second remains.
    unclaimed_[activePath] = heard;
    return std::nullopt;
}

// Call without mutex_, since deleting the profile blocks on the bus.
void NetworkManagerBackend::report(const std::optional<Change>& change) {
    if (!change) {
        return;
    }
    // The clean-up comes before the notification: a listener may start the service again at once,
    // and its new profile would have the same uuid as the one deleted here.
    if (!change->endedProfile.empty()) {
        deleteProfile(change->endedProfile);
        options_.leftovers.remove(change->endedProfile);
    }
    notify(change->serviceID, change->status);
}

void NetworkManagerBackend::vpnStateChanged(const std::string& activePath, unsigned state,
                                            unsigned reason) {
    std::optional<Change> change;
    {
        MutexLock guard(mutex_);
        change = record(activePath, {state, reason});
    }
    report(change);
}

// Call with mutex_ held. Connected services and starts still waiting for the plug-in count as
// living too.
bool NetworkManagerBackend::attemptLives() const {
    for (const auto& [serviceID, connection] : connections_) {
        if (connection.attempting) {
            return true;
        }
    }
    return false;
}

// Removes the leftovers of the known services, then activates the starts that were waiting for the
// plug-in to go.
void NetworkManagerBackend::pluginLeftTheBus() {
    std::vector<std::string> waiting;
    std::vector<std::string> names;
    {
        MutexLock guard(mutex_);
        for (auto& [serviceID, connection] : connections_) {
            if (connection.waitingForPlugin) {
                connection.waitingForPlugin = false;
                waiting.push_back(serviceID);
            }
            if (connection.service) {
                names.push_back(connection.service->name);
            }
        }
        // With an attempt alive, waiting ones included, a new plug-in may soon need these files.
        // activate() does its own removal before it starts.
        if (attemptLives()) {
            names.clear();
        }
    }
    // Only now is it sure that the plug-in writes nothing more.
    for (const std::string& name : names) {
        options_.leftovers.remove(NetworkManagerSettings::connectionUuid(name).toStdString());
    }
    Log::notice("NetworkManager's L2TP plug-in has ended");
    // Done after the lock is released, as activate() takes it itself. If A and B both wait and A
    // fails, B is still tried.
    for (const std::string& serviceID : waiting) {
        std::string error;
        if (!activate(serviceID, error)) {
            Log::notice("VPN connection not started: %s", error.c_str());
            // start() returned true long ago, so the failure can reach its caller only through the
            // status and a notification.
            endWithoutActivation(serviceID, NetworkManagerVpnState::kReasonServiceStartFailed);
        }
    }
}
