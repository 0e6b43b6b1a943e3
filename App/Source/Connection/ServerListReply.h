#pragma once

#include "App/Source/Models/VPN/ServerInfo.h"

#include <optional>

#include <QJsonDocument>
#include <QList>
#include <QString>

// A per-protocol server list reply: status 1 gives its servers, status 0 (also
// no JSON value at all) an empty list after a log line, any other status an
// error. A reply of the wrong shape (no object, no status, servers that are no
// list) is an unreadable-reply error.
struct ServerListReply {
    QList<ServerInfo> servers;
    std::optional<QString> error;
};

ServerListReply readServerListReply(const std::optional<QJsonDocument>& json);
