#pragma once

#include <functional>
#include <optional>

#include <QNetworkRequest>
#include <QString>
#include <QUrl>

class QNetworkReply;

// What every request of the web service client shares: the request defaults,
// the HTTP status rule and the reply's life on the main thread.

// A request with the platform defaults; its time limits are the manager's
// (DeadlineNetworkManager).
QNetworkRequest plainRequest(const QUrl& url);

// The error of a reply that failed in transport or whose HTTP status is
// outside 200-299; nothing for an acceptable reply.
std::optional<QString> replyFailure(QNetworkReply& reply);

// Runs `done` once the reply has finished (on the thread of its manager,
// the main thread) and disposes of the reply afterwards.
void whenFinished(QNetworkReply* reply, std::function<void(QNetworkReply& reply)> done);
