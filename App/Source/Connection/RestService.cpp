/*
 * Turns each operation of the web API into an address, with form fields where it has them, and
 * hands these and the callbacks to a free function that starts the request. Server lists and flags
 * are addressed under serverHost_; the form posts are addressed under baseURL_, except for
 * TestBlockURLS(), which takes its address from the caller. The requests share one network
 * manager, which network() makes on first use and the service owns.
 */
#include "App/Source/Connection/RestService.h"

#include "App/Source/Connection/FormAddresses.h"
#include "App/Source/Connection/FormPost.h"
#include "App/Source/Connection/ImageGet.h"
#include "App/Source/Connection/JsonGet.h"
#include "App/Source/Connection/ServerListReply.h"

#include "Platform/Lifetime/SharedInstance.h"
#include "Platform/Log/Log.h"
#include "ServiceAddresses.h"

#include <QNetworkAccessManager>
#include <QTimer>

namespace {

// These path pieces are appended to serverHost_, so they do not start with a slash.
const QString kServiceURL = QStringLiteral("webservice/");
const QString kImagesURL = QStringLiteral("admin/country/");
const QString kServiceTCPMethod = QStringLiteral("tcp.php");
const QString kServiceUDPMethod = QStringLiteral("udp.php");
const QString kServicePPTPMethod = QStringLiteral("pptp.php");
const QString kServiceL2TPMethod = QStringLiteral("l2tp.php");

// An unknown code gives a null string, and getURLByProtocol() then returns the bare folder
// address, ending in "webservice/".
QString listMethod(int32_t protocol) {
    switch (protocol) {
    case static_cast<int32_t>(VPNProtocol::TCP):
        return kServiceTCPMethod;
    case static_cast<int32_t>(VPNProtocol::UDP):
        return kServiceUDPMethod;
    case static_cast<int32_t>(VPNProtocol::PPTP):
        return kServicePPTPMethod;
    case static_cast<int32_t>(VPNProtocol::L2TP):
        return kServiceL2TPMethod;
    default:
        return {};
    }
}

} // namespace

RestService& RestService::sharedService() {
    return SharedInstance<RestService>::current();
}

RestService::RestService()
    : RestService(QString::fromUtf8(kServerHost), QString::fromUtf8(BaseURL)) {}

RestService::RestService(QString serverHost, QString baseURL, RequestTimeouts timeouts)
    : serverHost_(std::move(serverHost)), baseURL_(std::move(baseURL)), timeouts_(timeouts) {}

// Defined where QNetworkAccessManager is a complete type, which unique_ptr needs to delete the
// manager.
RestService::~RestService() = default;

// Made with the first request, which the application sends after its first
// window has painted.
QNetworkAccessManager& RestService::network() {
    if (!network_) {
        network_ = std::make_unique<DeadlineNetworkManager>(timeouts_);
    }
    return *network_;
}

QString RestService::getURLByProtocol(int32_t protocol) const {
    // The parts are joined as plain text, so serverHost_ must already end in a slash.
    return serverHost_ + kServiceURL + listMethod(protocol);
}

QString RestService::getImageURLForCountry(const QString& country) const {
    // toPercentEncoding() leaves only ASCII, which makes fromLatin1() lossless; "Costa Rica"
    // becomes "Costa%20Rica.png".
    return serverHost_ + kImagesURL + QString::fromLatin1(QUrl::toPercentEncoding(country)) +
           QStringLiteral(".png");
}

void RestService::getServersByProtocol(VPNProtocol protocol, ServersSuccess success,
                                       Failure failed) {
    const QUrl url(getURLByProtocol(static_cast<int32_t>(protocol)));
    // Both handlers need `failed`, so each holds its own copy.
    startJsonGet(
        network(), url,
        [success, failed](const std::optional<QJsonDocument>& json) {
            // A reply that arrived can still be an error. readServerListReply() has logged it by
            // then, so this handler only passes it on, while the other one writes its own log
            // line.
            const ServerListReply reply = readServerListReply(json);
            if (reply.error) {
                failed(*reply.error);
                return;
            }
            success(reply.servers);
        },
        [failed](const QString& error) {
            Log::notice("Request failed: %s", error.toUtf8().constData());
            failed(error);
        });
}

void RestService::loadCountryImage(const QString& country, ImageLoaded loaded,
                                   std::function<void()> failed) {
    startImageGet(network(), QUrl(getImageURLForCountry(country)), std::move(loaded),
                  std::move(failed));
}

void RestService::getServers(TextSuccess success, Failure failed) {
    startFormPost(network(), serverListURL(baseURL_), {}, std::move(success), std::move(failed));
}

void RestService::Authenticate(const QString& email, const QString& password, TextSuccess success,
                               Failure failed) {
    startFormPost(network(), loginURL(baseURL_),
                  {{QStringLiteral("uemail"), email}, {QStringLiteral("upwd"), password}},
                  std::move(success), std::move(failed));
}

void RestService::Signup(const QString& email, const QString& name, TextSuccess success,
                         Failure failed) {
    startFormPost(network(), signupURL(baseURL_),
                  {{QStringLiteral("email"), email}, {QStringLiteral("name"), name}},
                  std::move(success), std::move(failed));
}

void RestService::Forgot(const QString& email, TextSuccess success, Failure failed) {
    startFormPost(network(), forgotURL(baseURL_), {{QStringLiteral("email"), email}},
                  std::move(success), std::move(failed));
}

void RestService::getIP(TextSuccess success, Failure failed) {
    startFormPost(network(), liveIPURL(baseURL_), {}, std::move(success), std::move(failed));
}

void RestService::TestBlockURLS(const QString& address, TextSuccess success, Failure failed) {
    const QUrl url = formRequestURL(address);
    // QUrl also counts a relative address such as "page.php" as valid, so scheme and host are
    // tested on their own.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        const QString error = QStringLiteral("Not a valid URL: %1").arg(address);
        Log::notice("[HTTPClient Error]: %s", error.toUtf8().constData());
        // Posted rather than called, so that the callback runs after this method has returned, as
        // it does for a real request. The manager is the timer's context: if the service is
        // destroyed first, the callback is dropped.
        QTimer::singleShot(0, &network(), [failed = std::move(failed), error] { failed(error); });
        return;
    }
    startFormPost(network(), url, {}, std::move(success), std::move(failed));
}
