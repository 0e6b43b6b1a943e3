#pragma once

#include "App/Source/Models/VPN/VPNProtocol.h"

#include <cstdint>

#include <QJsonObject>
#include <QString>

// One VPN server of a per-protocol server list, or the server of the helper's
// status reply. Read-only once built; carries no credentials. A text the
// source did not give is a null QString.
class ServerInfo {
public:
    ServerInfo() = default;

    // One server object of a per-protocol list reply ("id", "country", "name",
    // "dns", "port", "protocol"); missing keys leave 0 or no text.
    static ServerInfo initWithDictionary(const QJsonObject& dictionary);
    // The server of a status reply; its login and password are not kept.
    static ServerInfo initWithServer(const kavrin::Server& server);

    // A Server message with everything but the credentials, which the caller sets.
    kavrin::Server toServer() const;
    // The one-line text for logs.
    QString description() const;

    int32_t serverId() const { return serverId_; }
    const QString& country() const { return country_; }
    const QString& name() const { return name_; }
    const QString& dns() const { return dns_; }
    int32_t port() const { return port_; }
    VPNProtocol protocol() const { return protocol_; }

    bool operator==(const ServerInfo&) const = default;

private:
    int32_t serverId_ = 0;
    QString country_;
    QString name_;
    QString dns_;
    int32_t port_ = 0;
    VPNProtocol protocol_ = VPNProtocol::TCP;
};
