#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include <QProcess>
#include <QString>
#include <QStringList>

// Starts the development web service on a free port of 127.0.0.1 for a test
// and stops it again; switches its scenario and reads what it last received.
class DevWebService {
public:
    // `arguments` go to the service's command line after the port, for
    // instance {"--server-hosts", "10.77.1.1,10.77.1.2"}. Throws when the
    // service does not come up.
    explicit DevWebService(const QStringList& arguments = {});
    ~DevWebService(); // terminates the service

    int port() const { return port_; }
    QString serverHost() const; // base of the server lists and flags
    QString baseURL() const;    // base of the form requests

    // One of the service's scenario names ("normal", "status-2", ...); also forgets
    // the last request. Throws when refused.
    void setScenario(const std::string& name);
    // {"method", "path", "body", "headers" (lower-case names)} of the last API request.
    nlohmann::json lastRequest() const;
    // The paths of the API requests since the scenario was last set, in order.
    std::vector<std::string> requestedPaths() const;
    // How many "trickle" replies ended because the client went away.
    int droppedReplies() const;
    // Every protocol list becomes `count` made-up servers (0: the fixture's).
    void setGeneratedServers(int count);

    // The folder of the service's fixture data (fixture.json).
    static std::string dataDirectory();
    // The PNG the service serves for a country of ISO code `iso`.
    static std::string flagPng(const std::string& iso);

private:
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
};
