#pragma once

#include <QNetworkAccessManager>

#include <chrono>

class QNetworkReply;

// How long a web request may go without data, and take in all.
struct RequestTimeouts {
    std::chrono::milliseconds silence{60000};
    // Room for the largest server list over a slow line.
    std::chrono::milliseconds whole{300000};
};

// A network access manager whose every reply is cut off (aborted, which also
// closes its connection) when it stays silent too long or takes too long in
// all. A reply cut off finishes with an error that timedOut() recognises.
class DeadlineNetworkManager : public QNetworkAccessManager {
public:
    explicit DeadlineNetworkManager(RequestTimeouts timeouts);

    static bool timedOut(const QNetworkReply& reply);

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;

private:
    const RequestTimeouts timeouts_;
};
