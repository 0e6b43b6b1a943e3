/*
 * Wraps a request's callbacks so that reply, failure and timer share one PendingReply, which the
 * first of them empties. dueTime() and settled() keep the count of requests in flight and the time
 * the last one is due. The wrapped callbacks refer to this object, so it has to outlive their
 * calls.
 */
#include "App/Source/XPCConnection/ReplyWatch.h"

#include "Platform/Log/Log.h"

#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace {

struct PendingReply {
    ReplyWatch::Callbacks callbacks;
    bool settled = false;
};

} // namespace

ReplyWatch::ReplyWatch(QObject* context, RequestDeadlines deadlines)
    : context_(context), deadlines_(deadlines) {}

std::chrono::steady_clock::time_point ReplyWatch::dueTime(const kavrin::XPCRequest& request) {
    const auto now = std::chrono::steady_clock::now();
    // With a 20 s bound, two requests sent together are due after 20 s and 40 s. With none in
    // flight the old due time is ignored, and one that has already passed counts as now.
    queueDue_ = (inFlight_ > 0 ? std::max(now, queueDue_) : now) + deadlines_.forRequest(request);
    ++inFlight_;
    return queueDue_;
}

void ReplyWatch::settled() {
    --inFlight_;
}

ReplyWatch::Callbacks ReplyWatch::watch(const kavrin::XPCRequest& request, Callbacks callbacks) {
    const auto pending = std::make_shared<PendingReply>(PendingReply{std::move(callbacks)});
    // The first of reply, failure and deadline takes the callbacks; they are
    // let go of then, not when the timer ends.
    const auto take = [this, pending]() -> std::optional<Callbacks> {
        if (pending->settled) {
            return std::nullopt;
        }
        // Set before any callback runs, so a later taker gets nothing and inFlight_ drops just
        // once per request.
        pending->settled = true;
        settled();
        return std::exchange(pending->callbacks, {});
    };
    // Rounded up to whole milliseconds, so that the wait is not shorter than the time left.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
        dueTime(request) - std::chrono::steady_clock::now());
    const int type = request.type();
    QTimer::singleShot(wait, context_, [take, wait, type] {
        if (const auto callbacks = take()) {
            Log::notice("No reply from the helper to request %d within %lld ms", type,
                        static_cast<long long>(wait.count()));
            if (callbacks->failure) {
                callbacks->failure();
            }
        }
    });
    return {[take](const kavrin::XPCResponse& response) {
                if (const auto callbacks = take(); callbacks && callbacks->completion) {
                    callbacks->completion(response);
                }
            },
            [take] {
                if (const auto callbacks = take(); callbacks && callbacks->failure) {
                    callbacks->failure();
                }
            }};
}
