/*
 * Runs the development web service as a child process on the fixed port and steers it through its
 * control requests. The constructor returns only once the service has announced its port, so the
 * other methods can talk to it at once. They all go through exchange(), which waits for the answer
 * and throws unless the status is 200. The destructor ends the child process.
 */
#include "tests/support/webservice/DefaultPortWebService.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>

#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>

namespace {

// Bounds the whole start and, in the destructor, the wait for a polite end.
constexpr int kStartMilliseconds = 10000;

// A second service could share the port (SO_REUSEPORT) and answer some requests.
bool portAnswers(int port) {
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    return probe.waitForConnected(1000);
}

} // namespace

// The port is probed before the child starts, since afterwards an answer could come from either
// service. When the constructor throws later on, the destructor does not run, but QProcess kills
// the child as the member is destroyed.
DefaultPortWebService::DefaultPortWebService() {
    if (portAnswers(kPort)) {
        throw std::runtime_error("something already listens on 127.0.0.1:8765");
    }
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The service ends with the test process, even when that one is killed.
    process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // The channel mode and the modifier above take effect at the start, so they have to be set
    // first. The death signal is tied to the thread that starts the child, so that thread must
    // last as long as the service is needed.
    process_.start(QStringLiteral(KAVRIN_DEV_WEBSERVICE),
                   {QStringLiteral("--port"), QString::number(kPort)});
    const QDeadlineTimer deadline(kStartMilliseconds);
    QByteArray output;
    // The line may come in pieces, so they are gathered up to the line end. One deadline covers
    // all of them, and the wait also fails when the child exits early.
    while (!output.contains('\n') && !deadline.hasExpired() &&
           process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
        output += process_.readAllStandardOutput();
    }
    // After a timeout or an early exit the output is empty or something else, and it goes into the
    // message.
    if (!output.startsWith("listening on " + QByteArray::number(kPort))) {
        throw std::runtime_error("the development web service did not start on its port: " +
                                 output.toStdString());
    }
}

DefaultPortWebService::~DefaultPortWebService() {
    process_.terminate();
    if (!process_.waitForFinished(kStartMilliseconds)) {
        process_.kill();
        process_.waitForFinished();
    }
}

void DefaultPortWebService::setScenario(const QString& name) {
    const QByteArray body = name.toUtf8();
    exchange(QStringLiteral("/__scenario"), &body);
}

void DefaultPortWebService::holdNextList() {
    // An empty body still has an address, and it is the non-null pointer that makes exchange()
    // send a POST.
    const QByteArray body;
    exchange(QStringLiteral("/__hold"), &body);
}

void DefaultPortWebService::releaseHeldLists() {
    const QByteArray body;
    exchange(QStringLiteral("/__release"), &body);
}

int DefaultPortWebService::heldLists() {
    // The service answers with a line such as "2\n"; the line end is cut off before the
    // conversion.
    return exchange(QStringLiteral("/__held"), nullptr).trimmed().toInt();
}

void DefaultPortWebService::setGeneratedServers(int count) {
    const QByteArray body = QByteArray::number(count);
    exchange(QStringLiteral("/__servers"), &body);
}

QStringList DefaultPortWebService::requestedPaths() {
    QStringList paths;
    const QJsonArray list =
        QJsonDocument::fromJson(exchange(QStringLiteral("/__requests"), nullptr)).array();
    for (const QJsonValue& path : list) {
        paths << path.toString();
    }
    return paths;
}

// Sends a POST when there is a body and a GET when the pointer is null. The local event loop also
// delivers other events of this thread, so slots of the test's own objects may run before this
// returns.
QByteArray DefaultPortWebService::exchange(const QString& path, const QByteArray* postBody) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(kPort).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
    QNetworkReply* reply =
        postBody != nullptr ? network.post(request, *postBody) : network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Without an HTTP answer, as on a refused connection, the attribute is empty and gives 0, so
    // this case throws below too.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    if (status != 200) {
        throw std::runtime_error("the development web service refused " + path.toStdString());
    }
    return answer;
}
