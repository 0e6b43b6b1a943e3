#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// A GET whose reply is JSON. It succeeds on HTTP 200-299 with a content type
// of "application/json", "text/json", "text/javascript" or "text/html"; the
// body is decoded in the charset the content type names, else as UTF-8 (a
// text/* reply that is not UTF-8 as Latin-1), and must be a JSON object or array. An empty body (or
// one blank) succeeds with no JSON value.
using JsonSuccess = std::function<void(const std::optional<QJsonDocument>& json)>;
using JsonFailure = std::function<void(const QString& error)>;

void startJsonGet(QNetworkAccessManager& network, const QUrl& url, JsonSuccess success,
                  JsonFailure failure);
