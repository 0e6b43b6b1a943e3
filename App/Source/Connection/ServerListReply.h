#pragma once

#include "App/Source/Models/VPN/ServerInfo.h"

#include <optional>

#include <QJsonDocument>
#include <QList>
#include <QString>

// A per-protocol server list reply: status 1 gives its servers, status 0 (also
// a missing status or no JSON value) an empty list after a log line, any other
// status an error.
struct ServerListReply {
    QList<ServerInfo> servers;
    std::optional<QString> error;
};

ServerListReply readServerListReply(const std::optional<QJsonDocument>& json);
