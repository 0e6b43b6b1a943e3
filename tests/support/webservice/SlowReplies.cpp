/*
 * Sends a body through httplib's chunked provider, which the library calls repeatedly with the
 * number of bytes written so far. Both scenarios work out from that offset what to do next, so
 * they need no state of their own.
 */
#include "tests/support/webservice/SlowReplies.h"

#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr auto kTrickleInterval = std::chrono::milliseconds(100);
constexpr auto kStallCheck = std::chrono::milliseconds(50);

} // namespace

bool isSlowReplyScenario(const std::string& scenario) {
    return scenario == "trickle" || scenario == "stall";
}

void sendSlowly(const std::string& scenario, const Reply& reply, httplib::Response& response,
                std::atomic<int>& dropped) {
    response.status = reply.status;
    // The providers run after this function has returned, so they share ownership of a copy.
    // `dropped` is captured by reference and must outlive the response.
    const auto body = std::make_shared<std::string>(reply.body);
    if (scenario == "trickle") {
        response.set_chunked_content_provider(
            reply.contentType, [body, &dropped](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(kTrickleInterval);
                // A failed write shows that the client has gone; returning false then ends the
                // reply.
                if (!sink.write(body->data() + offset, 1)) {
                    ++dropped;
                    return false;
                }
                return true;
            });
        return;
    }
    response.set_chunked_content_provider(reply.contentType,
                                          [body](std::size_t offset, httplib::DataSink& sink) {
                                              if (offset == 0) {
                                                  // A body of 5 bytes sends 2, and later calls arrive
                                                  // with offset 2.
                                                  return sink.write(body->data(), body->size() / 2);
                                              }
                                              std::this_thread::sleep_for(kStallCheck);
                                              // Returning true without writing keeps the reply
                                              // open and silent, while false ends it.
                                              return sink.is_writable();
                                          });
}
