/*
 * Parses a service reply once and takes both the verdict and the text for the user from the same
 * JSON object.
 */
#include "App/Screens/ResultReply.h"

#include <QJsonDocument>
#include <QJsonObject>

ResultReply ResultReply::read(const QString& reply) {
    // Malformed text gives a null document and object() then an empty object, so the lookups below
    // find nothing and the fixed text is used.
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8());
    const QJsonObject object = document.object();
    ResultReply result;
    // A "result" that is not text reads as an empty string, so a bare true does not count as
    // success.
    result.succeeded = document.isObject() &&
                       object.value(QLatin1String("result")).toString() == QLatin1String("success");
    const QJsonValue message = object.value(QLatin1String("message"));
    // An empty alert would tell the user nothing.
    result.message = message.isString() && !message.toString().isEmpty()
                         ? message.toString()
                         : QStringLiteral("The service's answer could not be read. Please try "
                                          "again later.");
    return result;
}
