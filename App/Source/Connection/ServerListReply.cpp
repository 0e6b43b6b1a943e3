#include "App/Source/Connection/ServerListReply.h"

#include "App/Source/Models/VPN/JsonInteger.h"

#include "Platform/Log/Log.h"

#include <QJsonArray>
#include <QJsonObject>

ServerListReply readServerListReply(const std::optional<QJsonDocument>& json) {
    const QJsonObject reply = json && json->isObject() ? json->object() : QJsonObject();
    const int32_t status = integerValue(reply.value(QLatin1String("status")));
    ServerListReply result;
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
        result.error = QStringLiteral("Unexpected server list status %1").arg(status);
        Log::notice("Request failed: %s", result.error->toUtf8().constData());
    }
    return result;
}
