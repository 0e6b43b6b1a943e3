/*
 * Runs the development web service as a child process on a port the system picks, and talks to it
 * with short-lived blocking HTTP clients. The constructor reads the port from the first line the
 * service prints, and the addresses and control requests are built from it. A control request that
 * gets no answer or a status other than 200 throws, so a test does not go on with a service in the
 * wrong state.
 */
#include "tests/support/webservice/DevWebService.h"

#include "tests/support/webservice/FlagImages.h"

#include <httplib.h>

#include <QDeadlineTimer>

#include <stdexcept>

namespace {

constexpr int kStartMilliseconds = 10000;

} // namespace

// Port 0 asks the system for a free port, so several services can run side by side. If this
// throws, the destructor does not run, but destroying the QProcess kills the child.
DevWebService::DevWebService(const QStringList& arguments)
    : process_(std::make_unique<QProcess>()) {
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(QStringLiteral(KAVRIN_DEV_WEBSERVICE),
                    QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    const QDeadlineTimer deadline(kStartMilliseconds);
    QByteArray output;
    // Output is gathered until the first line is complete, so a port number cut in two by the pipe
    // is not taken for the whole. The pieces share one deadline.
    while (!output.contains('\n') && !deadline.hasExpired() &&
           process_->waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
        output += process_->readAllStandardOutput();
    }
    const QByteArray prefix = "listening on ";
    if (!output.startsWith(prefix)) {
        throw std::runtime_error("the development web service did not start: " +
                                 output.toStdString());
    }
    // From "listening on 40123\n" the 13 characters of the prefix are dropped and the line end is
    // trimmed, which leaves 40123.
    port_ = output.mid(prefix.size()).trimmed().toInt();
}

DevWebService::~DevWebService() {
    // The service gets the chance to end by itself and is killed only after the time limit; the
    // last wait lets the killed process be collected.
    process_->terminate();
    if (!process_->waitForFinished(kStartMilliseconds)) {
        process_->kill();
        process_->waitForFinished();
    }
}

QString DevWebService::serverHost() const {
    return QStringLiteral("http://127.0.0.1:%1/openvpnall/").arg(port_);
}

QString DevWebService::baseURL() const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(port_);
}

void DevWebService::setScenario(const std::string& name) {
    httplib::Client client("127.0.0.1", port_);
    const auto result = client.Post("/__scenario", name, "text/plain");
    // The result is empty when no answer came, so it has to be tested before its status is read.
    if (!result || result->status != 200) {
        throw std::runtime_error("the development web service refused scenario " + name);
    }
}

nlohmann::json DevWebService::lastRequest() const {
    httplib::Client client("127.0.0.1", port_);
    const auto result = client.Get("/__last_request");
    if (!result || result->status != 200) {
        throw std::runtime_error("the development web service did not report its last request");
    }
    return nlohmann::json::parse(result->body);
}

std::vector<std::string> DevWebService::requestedPaths() const {
    httplib::Client client("127.0.0.1", port_);
    const auto result = client.Get("/__requests");
    if (!result || result->status != 200) {
        throw std::runtime_error("the development web service did not report its requests");
    }
    return nlohmann::json::parse(result->body).get<std::vector<std::string>>();
}

int DevWebService::droppedReplies() const {
    httplib::Client client("127.0.0.1", port_);
    const auto result = client.Get("/__dropped");
    if (!result || result->status != 200) {
        throw std::runtime_error("the development web service did not report dropped replies");
    }
    // The answer is a line such as "3\n"; stoi stops at the line end.
    return std::stoi(result->body);
}

// The count outlasts a change of scenario; a test gets the fixture's servers back by setting 0.
void DevWebService::setGeneratedServers(int count) {
    httplib::Client client("127.0.0.1", port_);
    const auto result = client.Post("/__servers", std::to_string(count), "text/plain");
    if (!result || result->status != 200) {
        throw std::runtime_error("the development web service refused a server count");
    }
}

// Draws the flag in this process from the SVG named by the code, without asking the service, so it
// also works when none is running.
std::string DevWebService::flagPng(const std::string& iso) {
    return FlagImages::render(std::string(KAVRIN_ISO_FLAGS_DIR) + "/" + iso + ".svg");
}

std::string DevWebService::dataDirectory() {
    return KAVRIN_WEBSERVICE_DATA_DIR;
}
