#pragma once

#include "App/Source/XPCConnection/RequestDeadlines.h"

#include <QObject>
#include <chrono>
#include <functional>

// Puts a deadline on each request sent to the helper. The helper answers one
// client's requests in turn, so a request's wait starts when those sent
// before it are due. Main thread only.
class ReplyWatch {
public:
    struct Callbacks {
        std::function<void(const kavrin::XPCResponse&)> completion;
        std::function<void()> failure;
    };

    // Timers are children of `context`, an object of the main thread.
    ReplyWatch(QObject* context, RequestDeadlines deadlines);

    // Callbacks of which at most one runs, once: the reply's, or the failure
    // at the deadline (as when the connection is lost); whatever comes after
    // that is dropped.
    Callbacks watch(const kavrin::XPCRequest& request, Callbacks callbacks);

private:
    std::chrono::steady_clock::time_point dueTime(const kavrin::XPCRequest& request);
    void settled();

    QObject* const context_;
    const RequestDeadlines deadlines_;
    int inFlight_ = 0;
    std::chrono::steady_clock::time_point queueDue_;
};
