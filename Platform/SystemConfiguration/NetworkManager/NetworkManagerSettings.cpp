/*
 * Turns the preferences document into L2TP service records, and one such record with its secrets
 * into the nested map that describes a VPN profile to NetworkManager. Lookups go through entity()
 * and text(), which answer empty values for absent or mistyped entries, so l2tpServices() can
 * chain them without checks. registerTypes() must have run before the result of connection() is
 * sent over D-Bus.
 */
#include "Platform/SystemConfiguration/NetworkManager/NetworkManagerSettings.h"

#include "Platform/SystemConfiguration/SCSchema.h"

#include <QDBusMetaType>
#include <QStringList>
#include <QUuid>

namespace NetworkManagerSettings {

namespace {

using StringMap = QMap<QString, QString>;

// Answers a reference into the given document, or to one shared empty object, so the document must
// outlive the result.
const nlohmann::json& entity(const nlohmann::json& service, const char* name) {
    static const nlohmann::json empty = nlohmann::json::object();
    const auto found = service.find(name);
    return found != service.end() && found->is_object() ? *found : empty;
}

std::string text(const nlohmann::json& dictionary, const char* key) {
    const auto found = dictionary.find(key);
    return found != dictionary.end() && found->is_string() ? found->get<std::string>() : "";
}

// Both levels must match: PPP over another subtype is refused, and so is a service without an
// interface entity.
bool isL2TP(const nlohmann::json& service) {
    const nlohmann::json& interface = entity(service, kSCEntNetInterface);
    return text(interface, kSCPropNetInterfaceType) == kSCNetworkInterfaceTypePPP &&
           text(interface, kSCPropNetInterfaceSubType) == kSCNetworkInterfaceTypeL2TP;
}

} // namespace

bool l2tpServices(const nlohmann::json& preferences, std::vector<L2TPServiceSettings>& services,
                  std::string& error) {
    // On a false return this holds just the services accepted before the failing one.
    services.clear();
    const std::string current = text(preferences, "CurrentSet");
    const nlohmann::json& sets = entity(preferences, "Sets");
    const nlohmann::json& all = entity(preferences, "NetworkServices");
    const nlohmann::json& set = entity(sets, current.c_str());
    const auto members = set.find("Services");
    if (members == set.end() || !members->is_array()) {
        // No current set, or a set without a service list, means nothing to carry out, not an
        // error.
        return true;
    }
    for (const nlohmann::json& member : *members) {
        if (!member.is_string()) {
            continue;
        }
        const std::string serviceID = member.get<std::string>();
        const nlohmann::json& service = entity(all, serviceID.c_str());
        // An ID listed in the set but absent from NetworkServices arrives here as the empty object
        // and is skipped. A service without the enabled key counts as disabled.
        if (!isL2TP(service) || !service.value(kSCPropNetServiceEnabled, false)) {
            continue;
        }
        const nlohmann::json& ppp = entity(service, kSCEntNetPPP);
        const nlohmann::json& ipsec = entity(service, kSCEntNetIPSec);
        // One enabled service with either secret kept elsewhere fails the whole call, while
        // disabled or other kinds of services were skipped before this check.
        if (text(ppp, kSCPropNetPPPAuthPasswordEncryption) !=
                kSCValNetPPPAuthPasswordEncryptionKeychain ||
            text(ipsec, kSCPropNetIPSecSharedSecretEncryption) !=
                kSCValNetIPSecSharedSecretEncryptionKeychain) {
            error = "the secrets of service " + serviceID + " are not in the keychain";
            return false;
        }
        // Matched to the fields by position. The last two values name keychain items; they are not
        // the secrets themselves.
        services.push_back({serviceID, text(service, kSCPropUserDefinedName),
                            text(ppp, kSCPropNetPPPCommRemoteAddress),
                            text(ppp, kSCPropNetPPPAuthName), text(ppp, kSCPropNetPPPAuthPassword),
                            text(ipsec, kSCPropNetIPSecSharedSecret)});
    }
    return true;
}

// A version 5 UUID is a hash of namespace and name, so nothing needs storing. Changing the
// namespace or renaming a service gives another identifier, and two services of one name share
// theirs.
QString connectionUuid(const std::string& name) {
    static const QUuid kNamespace(QStringLiteral("a8792847-e4de-4a2c-950c-765ade3e4317"));
    return QUuid::createUuidV5(kNamespace, QString::fromStdString(name))
        .toString(QUuid::WithoutBraces);
}

NMConnectionSettings connection(const L2TPServiceSettings& service, const std::string& password,
                                const std::string& sharedSecret) {
    const QString name = QString::fromStdString(service.name);
    // Secrets are owned by NetworkManager (flags 0): it keeps them with the
    // profile, which the backend deletes when the attempt ends.
    const StringMap data = {{"gateway", QString::fromStdString(service.gateway)},
                            {"user", QString::fromStdString(service.user)},
                            {"password-flags", "0"},
                            {"ipsec-enabled", "yes"},
                            {"ipsec-psk-flags", "0"}};
    const StringMap secrets = {{"password", QString::fromStdString(password)},
                               {"ipsec-psk", QString::fromStdString(sharedSecret)}};
    NMConnectionSettings settings;
    // Without autoconnect off, NetworkManager could bring the profile up by itself.
    settings["connection"] = QVariantMap{{"id", name},
                                         {"uuid", connectionUuid(service.name)},
                                         {"type", "vpn"},
                                         {"autoconnect", false},
                                         // Other local users would see gateway and user name.
                                         {"permissions", QStringList{"user:root:"}}};
    // The inner maps are wrapped as string-to-string maps, so they travel as a{ss}; a QVariantMap
    // here would travel as a{sv}.
    settings["vpn"] = QVariantMap{{"service-type", kL2TPServiceType},
                                  {"data", QVariant::fromValue(data)},
                                  {"secrets", QVariant::fromValue(secrets)}};
    settings["ipv4"] = QVariantMap{{"method", "auto"}};
    return settings;
}

// Qt D-Bus cannot marshal a custom type before it is registered, and the inner map needs this as
// well as the outer one.
void registerTypes() {
    qDBusRegisterMetaType<StringMap>();
    qDBusRegisterMetaType<NMConnectionSettings>();
}

} // namespace NetworkManagerSettings
