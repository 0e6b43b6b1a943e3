#include "App/Source/Connection/HttpExchange.h"

#include <QNetworkReply>

namespace {

constexpr int kTimeoutMilliseconds = 60 * 1000;

} // namespace

QNetworkRequest plainRequest(const QUrl& url) {
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMilliseconds);
    return request;
}

std::optional<QString> replyFailure(QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        return reply.errorString();
    }
    const int code = status.toInt();
    if (code < 200 || code > 299) {
        const QString reason =
            reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toLower();
        return QStringLiteral("Request failed: %1 (%2)").arg(reason).arg(code);
    }
    if (reply.error() != QNetworkReply::NoError) {
        return reply.errorString();
    }
    return std::nullopt;
}

void whenFinished(QNetworkReply* reply, std::function<void(QNetworkReply& reply)> done) {
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        reply->deleteLater();
        done(*reply);
    });
}
