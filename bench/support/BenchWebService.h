#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QUrl>

// The development web service on the port of the default build settings, for
// the benchmarks that drive the screens against it; stopped with the object.
// Each benchmark program defines KAVRIN_DEV_WEBSERVICE, the service's path.
class BenchWebService {
public:
    BenchWebService() {
        process_.start(QStringLiteral(KAVRIN_DEV_WEBSERVICE), {QStringLiteral("--port"), "8765"});
        started_ = process_.waitForReadyRead(10000);
    }
    ~BenchWebService() {
        process_.terminate();
        process_.waitForFinished();
    }

    bool started() const { return started_; }

    // POSTs `body` to one of the service's test controls ("/__servers", ...);
    // false when the service refuses it.
    static bool control(const char* path, const QByteArray& body) {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:8765") + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
        QNetworkReply* reply = network.post(request, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        return reply->error() == QNetworkReply::NoError;
    }

private:
    QProcess process_;
    bool started_ = false;
};
