#pragma once

#include <QProcess>
#include <QString>

// The development web service on the port of the default build settings
// (127.0.0.1:8765), which RestService::sharedService talks to. Tests that use
// it hold the ctest resource lock "dev_webservice_8765".
class DefaultPortWebService {
public:
    static constexpr int kPort = 8765;

    DefaultPortWebService(); // throws when the service does not come up
    ~DefaultPortWebService();

    // Switches the service's failure scenario ("normal", "server-error", ...).
    void setScenario(const QString& name);

private:
    QProcess process_;
};
