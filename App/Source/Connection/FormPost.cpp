/*
 * Posts form fields and reports the reply through success or failure. startFormPost encodes the
 * fields with formBody, and replyFailure then decides which callback the finished reply goes to. A
 * short body is decoded and delivered on the spot; a long one is decoded on a pool thread and
 * comes back to the main thread for deliver.
 */
#include "App/Source/Connection/FormPost.h"

#include "App/Source/Connection/HttpExchange.h"
#include "App/Source/Connection/LoggedResponse.h"
#include "App/Source/Connection/RequestHeaders.h"

#include "Platform/Log/Log.h"

#include <algorithm>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QThreadPool>

namespace {

// A null QString when the body is not valid UTF-8; an empty body is empty text.
QString utf8Text(const QByteArray& body) {
    // Stateless makes a character cut short at the end of the body an error, instead of being held
    // back for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(body);
    if (decoder.hasError()) {
        return {};
    }
    // Null is reserved for invalid UTF-8, so an empty body must not come out as null.
    return text.isNull() ? QStringLiteral("") : text;
}

// Fields sorted by key without regard to case; only letters, digits and "-._~"
// stay unencoded.
QByteArray formBody(FormFields fields) {
    // The sort is stable, so keys that differ only in case keep their given order: b, A, a becomes
    // A, a, b. It works on a copy, leaving the caller's list alone.
    std::stable_sort(fields.begin(), fields.end(), [](const auto& left, const auto& right) {
        return left.first.compare(right.first, Qt::CaseInsensitive) < 0;
    });
    QList<QByteArray> pairs;
    for (const auto& [key, value] : fields) {
        // Key and value are encoded before "=" and "&" are put in, so a value "a&b" goes out as
        // "a%26b" and cannot split the pair.
        pairs.append(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
    }
    return pairs.join('&');
}

// A body this long is decoded away from the main thread: a server list of
// many megabytes would otherwise hold up the window while it is decoded.
constexpr qsizetype kDecodedAsideBytes = 1024 * 1024;

// Both decoding routes end here, so the log line comes before the callback in each. The callback
// gets the unaltered text, null included.
void deliver(const QString& text, const std::function<void(const QString& text)>& success) {
    Log::notice("Request Successful, response '%s'%s",
                text.isNull() ? "(null)" : loggedResponseText(text).toUtf8().constData(),
                loggedResponseSize(text).toUtf8().constData());
    success(text);
}

} // namespace

void startFormPost(QNetworkAccessManager& network, const QUrl& url, const FormFields& fields,
                   std::function<void(const QString& text)> success,
                   std::function<void(const QString& error)> failure) {
    QNetworkRequest request = plainRequest(url);
    request.setRawHeader("User-Agent", userAgent());
    request.setRawHeader("Accept-Language", acceptLanguage());
    QNetworkReply* reply = nullptr;
    if (fields.isEmpty()) {
        reply = network.post(request, QByteArray());
    } else {
        request.setRawHeader("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
        reply = network.post(request, formBody(fields));
    }
    whenFinished(reply, [success = std::move(success),
                         failure = std::move(failure)](QNetworkReply& finished) {
        if (const auto error = replyFailure(finished)) {
            Log::notice("[HTTPClient Error]: %s", error->toUtf8().constData());
            failure(*error);
            return;
        }
        const QByteArray body = finished.readAll();
        // 1,048,575 bytes are still decoded here; 1,048,576 go to the pool.
        if (body.size() < kDecodedAsideBytes) {
            deliver(utf8Text(body), success);
            return;
        }
        // Body and callback are captured by value, because the reply and this handler may be gone
        // before the pool thread runs.
        QThreadPool::globalInstance()->start([body, success] {
            const QString text = utf8Text(body);
            // Queued on the application object, so the logging and the callback run on the main
            // thread, not on the pool's.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [text, success] { deliver(text, success); },
                Qt::QueuedConnection);
        });
    });
}
