/*
 * Turns a server record into its other forms: from a JSON object or a helper message into
 * ServerInfo, and from there into a helper message or a log line. Both builders fill a default
 * ServerInfo field by field, and the protocol goes through the VPNProtocol conversions each way. A
 * null text stays distinct from an empty one on the way out.
 */
#include "App/Source/Models/VPN/ServerInfo.h"

#include "App/Source/Models/VPN/JsonInteger.h"

namespace {

// A missing key, a JSON null or a number all give a null QString, which toServer() leaves unset.
QString textEntry(const QJsonObject& dictionary, const char* key) {
    const QJsonValue value = dictionary.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// An empty text is returned as it is, so the log shows "dns=" for empty and "dns=(null)" for null.
QString textOrNull(const QString& text) {
    return text.isNull() ? QStringLiteral("(null)") : text;
}

} // namespace

ServerInfo ServerInfo::initWithDictionary(const QJsonObject& dictionary) {
    ServerInfo info;
    info.serverId_ = integerValue(dictionary.value(QLatin1String("id")));
    info.country_ = textEntry(dictionary, "country");
    info.name_ = textEntry(dictionary, "name");
    info.dns_ = textEntry(dictionary, "dns");
    info.port_ = integerValue(dictionary.value(QLatin1String("port")));
    // The match is exact: "udp" gives UDP, while "UDP", an unknown word or a missing key falls
    // back to TCP.
    info.protocol_ =
        protocolFromReplyText(textEntry(dictionary, "protocol")).value_or(VPNProtocol::TCP);
    return info;
}

ServerInfo ServerInfo::initWithServer(const kavrin::Server& server) {
    ServerInfo info;
    info.serverId_ = server.id();
    info.country_ = QString::fromStdString(server.country());
    info.name_ = QString::fromStdString(server.name());
    info.dns_ = QString::fromStdString(server.dns());
    info.port_ = server.port();
    info.protocol_ = fromXpcProtocol(server.protocol());
    return info;
}

kavrin::Server ServerInfo::toServer() const {
    kavrin::Server server;
    server.set_id(serverId_);
    // Tests for null, not for empty: an empty country is still set in the message.
    if (!country_.isNull()) {
        server.set_country(country_.toStdString());
    }
    if (!name_.isNull()) {
        server.set_name(name_.toStdString());
    }
    if (!dns_.isNull()) {
        server.set_dns(dns_.toStdString());
    }
    server.set_port(port_);
    server.set_protocol(toXpcProtocol(protocol_));
    return server;
}

QString ServerInfo::description() const {
    return QStringLiteral("{id=") + QString::number(serverId_) + QStringLiteral(", country=") +
           textOrNull(country_) + QStringLiteral(", name=") + textOrNull(name_) +
           QStringLiteral(", dns=") + textOrNull(dns_) + QStringLiteral(", port=") +
           QString::number(port_) + QStringLiteral(", procotol=") + protocolLogText(protocol_) +
           QStringLiteral("}");
}
