/*
 * Implements the shared fixture: it owns one development service and one client for a suite, and
 * turns asynchronous requests into outcomes a test can compare. Replies arrive through the Qt
 * event loop, so the waiting helpers run that loop on the test's thread instead of sleeping.
 */
#include "tests/App/Connection/RestServiceTest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

namespace {

// Upper limit for a wait that should end much sooner; reaching it shows up as a failed expectation
// on the call count.
constexpr int kGuardMilliseconds = 15000;
constexpr int kSettleMilliseconds = 300;

bool onMainThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The outcome is shared so that a reply arriving after a test gave up writes nowhere harmful.
template <typename Outcome> void noteCall(Outcome& outcome) {
    ++outcome.calls;
    // Once false it stays false, so a single call on another thread is enough to be noticed.
    outcome.onMainThread = outcome.onMainThread && onMainThread();
}

template <typename Outcome> auto recordSuccess(const std::shared_ptr<Outcome>& outcome) {
    // The copied shared_ptr keeps the outcome alive for as long as the request holds its callback.
    return [outcome](const auto& value) {
        noteCall(*outcome);
        outcome->value = value;
    };
}

template <typename Outcome> auto recordFailure(const std::shared_ptr<Outcome>& outcome) {
    return [outcome](const QString& error) {
        noteCall(*outcome);
        outcome->error = error;
    };
}

} // namespace

std::unique_ptr<DevWebService> RestServiceTest::service_;
std::unique_ptr<RestService> RestServiceTest::rest_;

void RestServiceTest::SetUpTestSuite() {
    service_ = std::make_unique<DevWebService>();
    // The service has to run first, since the client takes both of its addresses from it.
    rest_ = std::make_unique<RestService>(service_->serverHost(), service_->baseURL());
}

void RestServiceTest::TearDownTestSuite() {
    // Reverse order of creation: the client goes before the service it talks to.
    rest_.reset();
    service_.reset();
}

void RestServiceTest::SetUp() {
    // The service outlives each test, so a scenario set by the previous one would otherwise
    // remain.
    service_->setScenario("normal");
}

void RestServiceTest::waitForCall(const int& calls) {
    const QDeadlineTimer guard(kGuardMilliseconds);
    while (calls == 0 && !guard.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

void RestServiceTest::settleAfterRequest(const std::string& path) {
    const QDeadlineTimer guard(kGuardMilliseconds);
    // The empty default covers a record without a path, which simply counts as not yet seen.
    while (service_->lastRequest().value("path", "") != path && !guard.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const QDeadlineTimer settle(kSettleMilliseconds);
    while (!settle.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

RestServiceTest::ListOutcome RestServiceTest::fetchList(VPNProtocol protocol, RestService* from) {
    const auto outcome = std::make_shared<ListOutcome>();
    (from != nullptr ? *from : *rest_)
        .getServersByProtocol(protocol, recordSuccess(outcome), recordFailure(outcome));
    waitForCall(outcome->calls);
    // Returns a copy, so a second call arriving later does not change what the test compares.
    return *outcome;
}

RestServiceTest::TextOutcome RestServiceTest::send(const TextRequest& request, RestService* from) {
    const auto outcome = std::make_shared<TextOutcome>();
    request(from != nullptr ? *from : *rest_, recordSuccess(outcome), recordFailure(outcome));
    waitForCall(outcome->calls);
    return *outcome;
}

bool RestServiceTest::logged(const std::string& line) const {
    return log_.has(line);
}
