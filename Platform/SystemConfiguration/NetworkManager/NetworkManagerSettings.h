#pragma once

#include "Platform/SystemConfiguration/NetworkManager/L2TPServiceSettings.h"

#include <nlohmann/json.hpp>

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <string>
#include <vector>

// A connection's settings as NetworkManager takes them (a{sa{sv}}).
using NMConnectionSettings = QMap<QString, QVariantMap>;
Q_DECLARE_METATYPE(NMConnectionSettings)

namespace NetworkManagerSettings {

inline constexpr const char* kL2TPServiceType = "org.freedesktop.NetworkManager.l2tp";

// The enabled PPP-over-L2TP services of the current set whose secrets are
// kept in the keychain; `error` names a service that cannot be carried out.
bool l2tpServices(const nlohmann::json& preferences, std::vector<L2TPServiceSettings>& services,
                  std::string& error);
// The same identifier for the same service name, so that each apply finds
// the connection that the last one made.
QString connectionUuid(const std::string& name);
NMConnectionSettings connection(const L2TPServiceSettings& service, const std::string& password,
                                const std::string& sharedSecret);
// Registers the D-Bus types of the settings; safe to call more than once.
void registerTypes();

} // namespace NetworkManagerSettings
