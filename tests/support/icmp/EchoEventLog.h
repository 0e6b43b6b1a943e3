#pragma once

#include "Platform/Icmp/IcmpEchoClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <functional>
#include <string>
#include <vector>

// Records an echo client's events as words ("sent", "reply", "unexpected",
// "timeout", "unsent", "failed"); `onEvent` may act on the client inside
// the event, as a real receiver would.
class EchoEventLog : public IcmpEchoReceiver {
public:
    struct Event {
        std::string kind;
        IcmpEchoSummary summary;
        std::string error;
    };

    std::vector<Event> events;
    std::function<void(IcmpEchoClient&, const Event&)> onEvent;

    std::vector<std::string> kinds() const {
        std::vector<std::string> words;
        for (const auto& event : events) {
            words.push_back(event.kind);
        }
        return words;
    }

    void echoRequestSent(IcmpEchoClient& client, const IcmpEchoSummary& summary) override {
        record(client, {"sent", summary, {}});
    }
    void echoRequestFailedToSend(IcmpEchoClient& client, const IcmpEchoSummary& summary,
                                 const std::string& error) override {
        record(client, {"unsent", summary, error});
    }
    void echoReplyReceived(IcmpEchoClient& client, const IcmpEchoSummary& summary) override {
        record(client, {"reply", summary, {}});
    }
    void unexpectedEchoReplyReceived(IcmpEchoClient& client,
                                     const IcmpEchoSummary& summary) override {
        record(client, {"unexpected", summary, {}});
    }
    void echoRequestTimedOut(IcmpEchoClient& client, const IcmpEchoSummary& summary) override {
        record(client, {"timeout", summary, {}});
    }
    void echoClientFailed(IcmpEchoClient& client, const std::string& error) override {
        record(client, {"failed", {}, error});
    }

private:
    void record(IcmpEchoClient& client, const Event& event) {
        events.push_back(event);
        if (onEvent) {
            onEvent(client, event);
        }
    }
};

// Runs the event loop until `done` holds; false when `limitMs` passed first
// (a guard against a hang, not a wait for something to happen).
inline bool runUntil(const std::function<bool()>& done, int limitMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}
