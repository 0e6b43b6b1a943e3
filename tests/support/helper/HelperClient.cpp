#include "tests/support/helper/HelperClient.h"

#include <QEventLoop>
#include <QTimer>

namespace {
// Only so that a helper that never answers fails the test instead of hanging it.
constexpr int kReplyBoundMilliseconds = 60000;
} // namespace

HelperClient::HelperClient(const std::string& socketPath) : connection_(socketPath) {}

std::optional<kavrin::XPCResponse> HelperClient::send(const kavrin::XPCRequest& request) {
    connection_.connect();
    std::optional<kavrin::XPCResponse> response;
    QEventLoop loop;
    connection_.sendRequest(
        request,
        [&](const kavrin::XPCResponse& reply) {
            response = reply;
            loop.quit();
        },
        [&] { loop.quit(); });
    QTimer::singleShot(kReplyBoundMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return response;
}
