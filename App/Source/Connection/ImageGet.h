#pragma once

#include <functional>

#include <QByteArray>
#include <QUrl>

class QNetworkAccessManager;

// A GET of a picture: `loaded` runs with the body only for HTTP 200-299 with
// an image content type of the accepted kinds; any failure is silent but for
// `failed`, which runs instead of `loaded` when given.
void startImageGet(QNetworkAccessManager& network, const QUrl& url,
                   std::function<void(const QByteArray& image)> loaded,
                   std::function<void()> failed = {});
