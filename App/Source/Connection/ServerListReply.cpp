/*
 * Turns the JSON of a server list reply into server entries or an error text. The shape is checked
 * first, so the code after it can read the fields without testing their types again; the status
 * then decides which part of the reply is used. Errors are logged here as well as returned.
 */
#include "App/Source/Connection/ServerListReply.h"

#include "App/Source/Connection/UnreadableReply.h"
#include "App/Source/Models/VPN/JsonInteger.h"

#include "Platform/Log/Log.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// What makes a reply unusable as a list, or nothing. No body at all is an
// empty list; a body must be an object with a status, and with status 1 a
// list of servers when it has one.
std::optional<QString> wrongShape(const std::optional<QJsonDocument>& json) {
    if (!json) {
        return std::nullopt;
    }
    if (!json->isObject()) {
        return QStringLiteral("the server list reply is not a JSON object");
    }
    // A status sent as text passes too; integerValue() reads either form.
    const QJsonValue status = json->object().value(QLatin1String("status"));
    if (!status.isDouble() && !status.isString()) {
        return QStringLiteral("the server list reply has no status number");
    }
    const QJsonValue servers = json->object().value(QLatin1String("server"));
    // The list is checked only for status 1, so a status 0 reply passes whatever its "server"
    // holds. A missing or null list also passes and later yields no servers.
    if (integerValue(status) == 1 && !servers.isUndefined() && !servers.isNull() &&
        !servers.isArray()) {
        return QStringLiteral("the server list reply's servers are not a list");
    }
    return std::nullopt;
}

} // namespace

ServerListReply readServerListReply(const std::optional<QJsonDocument>& json) {
    ServerListReply result;
    if (const std::optional<QString> shape = wrongShape(json)) {
        result.error = unreadableReplyError(*shape);
        Log::notice("Request failed: %s", result.error->toUtf8().constData());
        return result;
    }
    // Without a document the object is empty, and the empty list promised for that case rests on
    // integerValue() giving 0 for the missing status.
    const QJsonObject reply = json ? json->object() : QJsonObject();
    const int32_t status = integerValue(reply.value(QLatin1String("status")));
    if (status == 0) {
        const QJsonValue message = reply.value(QLatin1String("msg"));
        Log::notice("Request status 0. Message: %s",
                    message.isString() ? message.toString().toUtf8().constData() : "(null)");
    } else if (status == 1) {
        for (const QJsonValue& element : reply.value(QLatin1String("server")).toArray()) {
            if (element.isObject()) {
                result.servers.append(ServerInfo::initWithDictionary(element.toObject()));
            }
        }
    } else {
        // This text lacks the unreadable-reply mark, so isUnreadableReply() is false for it.
        result.error = QStringLiteral("Unexpected server list status %1").arg(status);
        Log::notice("Request failed: %s", result.error->toUtf8().constData());
    }
    return result;
}
