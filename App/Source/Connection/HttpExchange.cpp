/*
 * Prepares requests, waits for their replies and judges the outcome. Callers build with
 * plainRequest, pass the reply to whenFinished and call replyFailure inside `done`, while the
 * reply still exists.
 */
#include "App/Source/Connection/HttpExchange.h"

#include "App/Source/Connection/DeadlineNetworkManager.h"

#include <QNetworkReply>

QNetworkRequest plainRequest(const QUrl& url) {
    QNetworkRequest request(url);
    // The manager's own deadlines end a request, and close its connection.
    request.setTransferTimeout(0);
    return request;
}

std::optional<QString> replyFailure(QNetworkReply& reply) {
    // Asked first, as a reply cut off midway may already carry status 200, and its error text
    // would only speak of an abort.
    if (DeadlineNetworkManager::timedOut(reply)) {
        return QStringLiteral("The request timed out.");
    }
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        return reply.errorString();
    }
    const int code = status.toInt();
    // Tested before error(), which Qt also sets for statuses such as 404; that one gives "Request
    // failed: not found (404)".
    if (code < 200 || code > 299) {
        const QString reason =
            reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toLower();
        return QStringLiteral("Request failed: %1 (%2)").arg(reason).arg(code);
    }
    // Catches a reply with a good status whose transfer broke off afterwards.
    if (reply.error() != QNetworkReply::NoError) {
        return reply.errorString();
    }
    return std::nullopt;
}

void whenFinished(QNetworkReply* reply, std::function<void(QNetworkReply& reply)> done) {
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        // Deletion waits for the event loop, so the reply is still valid while `done` runs.
        reply->deleteLater();
        done(*reply);
    });
}
