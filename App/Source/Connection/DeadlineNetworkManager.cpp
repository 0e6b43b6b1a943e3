/*
 * Puts two time limits on each reply made through the manager. createRequest starts one timer for
 * the whole exchange and one for silence, which any progress restarts. Whichever runs out first
 * calls cutOff, which marks the reply and aborts it; timedOut() later reads that mark.
 */
#include "App/Source/Connection/DeadlineNetworkManager.h"

#include "Platform/Log/Log.h"

#include <QNetworkReply>
#include <QTimer>

namespace {

const char kTimedOut[] = "kavrinTimedOut";

void cutOff(QNetworkReply* reply, const char* why, std::chrono::milliseconds bound) {
    if (reply->isFinished()) {
        return;
    }
    Log::notice("Request to %s cut off: %s %lld ms", reply->url().toString().toUtf8().constData(),
                why, static_cast<long long>(bound.count()));
    // The mark must come before abort(), which makes the reply emit finished: handlers of that
    // signal ask timedOut().
    reply->setProperty(kTimedOut, true);
    reply->abort();
}

QTimer* singleShotTimer(QNetworkReply* reply, std::chrono::milliseconds bound) {
    // The reply owns the timer, so both go together.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(bound);
    // A finished reply may live on for a while, and its limits must no longer run.
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start();
    return timer;
}

} // namespace

DeadlineNetworkManager::DeadlineNetworkManager(RequestTimeouts timeouts) : timeouts_(timeouts) {}

bool DeadlineNetworkManager::timedOut(const QNetworkReply& reply) {
    return reply.property(kTimedOut).toBool();
}

QNetworkReply* DeadlineNetworkManager::createRequest(Operation operation,
                                                     const QNetworkRequest& request,
                                                     QIODevice* outgoingData) {
    QNetworkReply* reply = QNetworkAccessManager::createRequest(operation, request, outgoingData);
    const RequestTimeouts timeouts = timeouts_;
    QTimer* whole = singleShotTimer(reply, timeouts.whole);
    QObject::connect(whole, &QTimer::timeout, reply,
                     [reply, timeouts] { cutOff(reply, "no end after", timeouts.whole); });
    QTimer* silence = singleShotTimer(reply, timeouts.silence);
    QObject::connect(silence, &QTimer::timeout, reply,
                     [reply, timeouts] { cutOff(reply, "no data for", timeouts.silence); });
    const auto heard = [silence] {
        // Starting a running timer begins its interval again. With 60 s of silence allowed, data
        // at 50 s moves that limit to 110 s, while the 300 s for the whole request stay fixed.
        silence->start();
    };
    QObject::connect(reply, &QNetworkReply::downloadProgress, silence, heard);
    QObject::connect(reply, &QNetworkReply::uploadProgress, silence, heard);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, silence, heard);
    return reply;
}
