#pragma once

#include "App/Source/Connection/DeadlineNetworkManager.h"
#include "App/Source/Models/VPN/ServerInfo.h"

#include <cstdint>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>

class QNetworkAccessManager;

// The application's only client of the VPN service's web API. Every operation
// starts its request and returns at once; later exactly one of its callbacks
// runs, on the main thread (a failed flag download runs none). Requests are
// independent, time out after 60 seconds of silence or 5 minutes in all, and
// are never retried.
class RestService {
public:
    using ServersSuccess = std::function<void(const QList<ServerInfo>& servers)>;
    // The reply body as UTF-8 text; a null QString when the body is not valid UTF-8.
    using TextSuccess = std::function<void(const QString& text)>;
    using Failure = std::function<void(const QString& error)>;
    // The bytes of a reply labelled as an image; the receiver decodes and shows them.
    using ImageLoaded = std::function<void(const QByteArray& image)>;

    // The process-wide instance on kServerHost and BaseURL, which main() makes.
    static RestService& sharedService();

    // serverHost: base of the server lists and flags (ends in "openvpnall/");
    // baseURL: base of the form requests (ends in "/").
    RestService(QString serverHost, QString baseURL, RequestTimeouts timeouts = {});
    // On kServerHost and BaseURL.
    RestService();
    ~RestService();
    RestService(const RestService&) = delete;
    RestService& operator=(const RestService&) = delete;

    // Address of a protocol's server list; an unknown code names no list.
    QString getURLByProtocol(int32_t protocol) const;
    // Address of a country's flag picture; the key is percent-encoded.
    QString getImageURLForCountry(const QString& country) const;

    // The servers of one protocol. A reply with status 0 gives an empty list.
    void getServersByProtocol(VPNProtocol protocol, ServersSuccess success, Failure failed);
    // The flag of a country key; a failure is silent (loaded never runs), but
    // for `failed` when given.
    void loadCountryImage(const QString& country, ImageLoaded loaded,
                          std::function<void()> failed = {});

    // Form requests: the callers parse the reply text themselves.
    void getServers(TextSuccess success, Failure failed);
    void Authenticate(const QString& email, const QString& password, TextSuccess success,
                      Failure failed);
    void Signup(const QString& email, const QString& name, TextSuccess success, Failure failed);
    void Forgot(const QString& email, TextSuccess success, Failure failed);
    void getIP(TextSuccess success, Failure failed);
    void TestBlockURLS(const QString& address, TextSuccess success, Failure failed);

private:
    QNetworkAccessManager& network();

    QString serverHost_;
    QString baseURL_;
    RequestTimeouts timeouts_;
    std::unique_ptr<QNetworkAccessManager> network_;
};
