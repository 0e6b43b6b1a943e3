#pragma once

#include <functional>
#include <utility>

#include <QList>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

using FormFields = QList<std::pair<QString, QString>>;

// A form POST: the fields go URL-encoded in ascending key order (no body and
// no Content-Type when there are none). Any HTTP 200-299 is a success whose
// body is handed over as UTF-8 text (null when it is not UTF-8); a transport
// error or another status is a failure. Both outcomes are logged, the body
// without the servers' pre-shared keys.
void startFormPost(QNetworkAccessManager& network, const QUrl& url, const FormFields& fields,
                   std::function<void(const QString& text)> success,
                   std::function<void(const QString& error)> failure);
