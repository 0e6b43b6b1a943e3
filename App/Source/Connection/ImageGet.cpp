/*
 * Fetches a picture and accepts it only if the request succeeded, the declared type is listed and
 * the body has content. Each kind of failure is reduced to an empty byte array, so a single test
 * picks the callback.
 */
#include "App/Source/Connection/ImageGet.h"

#include "App/Source/Connection/HttpExchange.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

const QList<QByteArray> kImageContentTypes = {
    "image/tiff",   "image/jpeg", "image/gif",   "image/png",       "image/ico",
    "image/x-icon", "image/bmp",  "image/x-bmp", "image/x-xbitmap", "image/x-win-bitmap"};

// "Image/PNG; q=1" becomes "image/png". A missing header gives an empty type, which the list does
// not contain.
QByteArray mediaTypeOf(const QByteArray& contentType) {
    return contentType.split(';').value(0).trimmed().toLower();
}

} // namespace

void startImageGet(QNetworkAccessManager& network, const QUrl& url,
                   std::function<void(const QByteArray& image)> loaded,
                   std::function<void()> failed) {
    QNetworkReply* reply = network.get(plainRequest(url));
    whenFinished(reply, [loaded = std::move(loaded),
                         failed = std::move(failed)](QNetworkReply& finished) {
        const QByteArray image =
            replyFailure(finished) ||
                    !kImageContentTypes.contains(mediaTypeOf(finished.rawHeader("Content-Type")))
                ? QByteArray()
                : finished.readAll();
        if (!image.isEmpty()) {
            loaded(image);
        } else if (failed) {
            // Calling an empty std::function throws, hence the test before this call.
            failed();
        }
    });
}
