#pragma once

#include "App/Source/Connection/RestService.h"
#include "tests/support/log/CapturedLog.h"
#include "tests/support/webservice/DevWebService.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using TextRequest =
    std::function<void(RestService&, RestService::TextSuccess, RestService::Failure)>;

// One development web service per test program, a RestService pointed at it,
// the scenario back to "normal" and the log captured for every test.
class RestServiceTest : public ::testing::Test {
public:
    static DevWebService& service() { return *service_; }
    static RestService& rest() { return *rest_; }

protected:
    // What one request called back with.
    template <typename Success> struct Outcome {
        int calls = 0;
        bool onMainThread = true;
        std::optional<Success> value;
        std::optional<QString> error;
    };
    using ListOutcome = Outcome<QList<ServerInfo>>;
    using TextOutcome = Outcome<QString>;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // Runs the event loop until `outcome` saw a call (or a generous guard ends the wait).
    static void waitForCall(const int& calls);
    // Lets replies that should call nothing arrive: the service must have seen
    // `path`, then the loop runs a little longer.
    static void settleAfterRequest(const std::string& path);

    // From the shared service, or through `from`.
    ListOutcome fetchList(VPNProtocol protocol, RestService* from = nullptr);
    TextOutcome send(const TextRequest& request, RestService* from = nullptr);
    bool logged(const std::string& line) const;

    CapturedLog log_;

private:
    static std::unique_ptr<DevWebService> service_;
    static std::unique_ptr<RestService> rest_;
};
