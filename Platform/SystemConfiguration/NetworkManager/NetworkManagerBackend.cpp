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
const QString kInvalidConnection =
    QStringLiteral("org.freedesktop.NetworkManager.Settings.InvalidConnection");
constexpr int kCallTimeoutMs = 25000;

std::string uniqueBusName() {
    static std::atomic<int> counter{0};
    return "kavrin-networkmanager-" + std::to_string(counter++);
}

QDBusMessage call(const std::string& busName, const QString& path, const QString& interface,
                  const QString& method, const QList<QVariant>& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection(QString::fromStdString(busName))
        .call(message, QDBus::Block, kCallTimeoutMs);
}

bool failed(const QDBusMessage& reply, std::string& error) {
    if (reply.type() != QDBusMessage::ErrorMessage) {
        return false;
    }
    error = "NetworkManager: " + reply.errorMessage().toStdString();
    return true;
}

QString firstPath(const QDBusMessage& reply) {
    return reply.arguments().isEmpty() ? QString()
                                       : reply.arguments().first().value<QDBusObjectPath>().path();
}

} // namespace

NetworkManagerBackend::NetworkManagerBackend(Keychain keychain, Options options)
    : keychain_(std::move(keychain)), options_(std::move(options)), busName_(uniqueBusName()) {
    QtEventThread::shared().invoke([this] {
        NetworkManagerSettings::registerTypes();
        const QString name = QString::fromStdString(busName_);
        QDBusConnection bus =
            options_.busAddress.empty()
                ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, name)
                : QDBusConnection::connectToBus(QString::fromStdString(options_.busAddress), name);
        receiver_ = new VpnStateReceiver([this](const QString& path, uint state, uint reason) {
            vpnStateChanged(path.toStdString(), state, reason);
        });
        bus.connect(kService, QString(), kVpnInterface, QStringLiteral("VpnStateChanged"),
                    receiver_, SLOT(vpnStateChanged(QDBusMessage)));
    });
}

NetworkManagerBackend::~NetworkManagerBackend() {
    QtEventThread::shared().invoke([this] {
        delete receiver_;
        QDBusConnection::disconnectFromBus(QString::fromStdString(busName_));
    });
}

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

bool NetworkManagerBackend::readSecrets(const std::string& passwordItem, const std::string& account,
                                        const std::string& sharedSecretItem, std::string& password,
                                        std::string& sharedSecret, std::string& error) const {
    KeychainItemRef ref = 0;
    KeychainItem item;
    if (keychain_.findGenericPassword(passwordItem, account, ref) != errSecSuccess ||
        keychain_.copyItem(ref, item) != errSecSuccess) {
        error = "no keychain item " + passwordItem;
        return false;
    }
    password = item.secret;
    if (keychain_.findByService(sharedSecretItem, item) != errSecSuccess) {
        error = "no keychain item " + sharedSecretItem;
        return false;
    }
    sharedSecret = item.secret;
    return true;
}

bool NetworkManagerBackend::apply(const nlohmann::json& preferences, std::string& error) {
    std::vector<L2TPServiceSettings> services;
    if (!NetworkManagerSettings::l2tpServices(preferences, services, error)) {
        return false;
    }
    std::string unreachable;
    if (!services.empty() && !reachable(unreachable)) {
        // The preferences hold; starting the service will say what is missing.
        Log::notice("L2TP service not handed to NetworkManager: %s", unreachable.c_str());
        return true;
    }
    for (const L2TPServiceSettings& service : services) {
        std::string password;
        std::string sharedSecret;
        if (!readSecrets(service.passwordItem, service.user, service.sharedSecretItem, password,
                         sharedSecret, error)) {
            return false;
        }
        const QVariant settings = QVariant::fromValue(
            NetworkManagerSettings::connection(service, password, sharedSecret));
        const QDBusMessage found =
            call(busName_, kSettingsPath, kSettingsInterface, QStringLiteral("GetConnectionByUuid"),
                 {NetworkManagerSettings::connectionUuid(service.name)});
        QString path;
        if (found.type() == QDBusMessage::ErrorMessage && found.errorName() == kInvalidConnection) {
            const QDBusMessage added = call(busName_, kSettingsPath, kSettingsInterface,
                                            QStringLiteral("AddConnectionUnsaved"), {settings});
            if (failed(added, error)) {
                return false;
            }
            path = firstPath(added);
        } else if (failed(found, error)) {
            return false;
        } else {
            path = firstPath(found);
            const QDBusMessage updated = call(busName_, path, kConnectionInterface,
                                              QStringLiteral("UpdateUnsaved"), {settings});
            if (failed(updated, error)) {
                return false;
            }
        }
        MutexLock guard(mutex_);
        connections_[service.serviceID].settingsPath = path.toStdString();
    }
    return true;
}

SCNetworkConnectionStatus NetworkManagerBackend::status(const std::string& serviceID) {
    std::string error;
    if (!reachable(error)) {
        return kSCNetworkConnectionInvalid;
    }
    MutexLock guard(mutex_);
    const auto found = connections_.find(serviceID);
    return found == connections_.end() ? kSCNetworkConnectionInvalid : found->second.status;
}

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

bool NetworkManagerBackend::start(const std::string& serviceID, const nlohmann::json&,
                                  std::string& error) {
    if (!reachable(error)) {
        return false;
    }
    std::string settingsPath;
    {
        MutexLock guard(mutex_);
        settingsPath = connections_[serviceID].settingsPath;
    }
    if (settingsPath.empty()) {
        error = "service " + serviceID + " was not handed to NetworkManager";
        return false;
    }
    const QDBusObjectPath none(QStringLiteral("/"));
    const QDBusMessage reply =
        call(busName_, kManagerPath, kService, QStringLiteral("ActivateConnection"),
             {QVariant::fromValue(QDBusObjectPath(QString::fromStdString(settingsPath))),
              QVariant::fromValue(none), QVariant::fromValue(none)});
    if (failed(reply, error)) {
        return false;
    }
    const std::string activePath = firstPath(reply).toStdString();
    std::optional<Change> change;
    {
        MutexLock guard(mutex_);
        Connection& connection = connections_[serviceID];
        connection.activePath = activePath;
        connection.status = kSCNetworkConnectionConnecting;
        connection.lastCause.reset();
        const auto heard = unclaimed_.find(activePath);
        const std::optional<HeardState> early =
            heard == unclaimed_.end() ? std::nullopt : std::optional(heard->second);
        unclaimed_.clear();
        if (early) {
            change = record(activePath, *early);
        }
    }
    if (change) {
        notify(change->serviceID, change->status);
    }
    return true;
}

bool NetworkManagerBackend::stop(const std::string& serviceID, std::string& error) {
    std::string activePath;
    {
        MutexLock guard(mutex_);
        activePath = connections_[serviceID].activePath;
    }
    if (activePath.empty()) {
        error = "service " + serviceID + " is not active";
        return false;
    }
    const QDBusMessage reply =
        call(busName_, kManagerPath, kService, QStringLiteral("DeactivateConnection"),
             {QVariant::fromValue(QDBusObjectPath(QString::fromStdString(activePath)))});
    return !failed(reply, error);
}

std::optional<NetworkManagerBackend::Change>
NetworkManagerBackend::record(const std::string& activePath, HeardState heard) {
    const auto status = NetworkManagerVpnState::status(heard.state);
    for (auto& [serviceID, connection] : connections_) {
        if (connection.activePath != activePath) {
            continue;
        }
        if (!status) {
            return std::nullopt;
        }
        connection.status = *status;
        if (*status == kSCNetworkConnectionDisconnected) {
            connection.lastCause = NetworkManagerVpnState::lastCause(heard.reason);
            connection.activePath.clear();
        }
        return Change{serviceID, *status};
    }
    unclaimed_[activePath] = heard;
    return std::nullopt;
}

void NetworkManagerBackend::vpnStateChanged(const std::string& activePath, unsigned state,
                                            unsigned reason) {
    std::optional<Change> change;
    {
        MutexLock guard(mutex_);
        change = record(activePath, {state, reason});
    }
    if (change) {
        notify(change->serviceID, change->status);
    }
}
