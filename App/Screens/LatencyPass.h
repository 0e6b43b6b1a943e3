#pragma once

#include "App/Data/DataBase.h"
#include "Platform/Icmp/IcmpEchoClient.h"

#include <memory>
#include <vector>

// One latency pass: measures the given servers one after the other, one echo
// client per server (reply time-out 1.0 s, interval 0.9 s), and stores each
// result in the store: whole milliseconds, at least 1, or "0.0" for no
// answer, an unexpected answer, a failure or a host that cannot be set up.
// Only the current client's events count. A store write that fails is logged
// and the pass goes on. Main thread only; the listener may delete the pass
// inside `passEnded`.
class LatencyPass final : private IcmpEchoReceiver {
public:
    class Listener {
    public:
        // The pass moved on to the server at `index` (the list's size at its end).
        virtual void passMovedTo(int index) { (void)index; }
        // The share of servers finished, 0 to 100; not called for an empty list.
        virtual void passProgressed(float percent) = 0;
        virtual void passEnded() = 0;

    protected:
        ~Listener() = default;
    };

    LatencyPass(DataBase& store, std::vector<ServerRow> servers, Listener& listener);
    ~LatencyPass();

    // Measures the first server, or ends at once when there is none.
    void start();
    // Stops the current client; no further progress and no end.
    void cancel();

private:
    void measureNext();
    void endTurn(IcmpEchoClient& client, const std::string& value);
    void store(const std::string& value);

    void echoRequestSent(IcmpEchoClient& client, const IcmpEchoSummary& summary) override;
    void echoRequestFailedToSend(IcmpEchoClient& client, const IcmpEchoSummary& summary,
                                 const std::string& error) override;
    void echoReplyReceived(IcmpEchoClient& client, const IcmpEchoSummary& summary) override;
    void unexpectedEchoReplyReceived(IcmpEchoClient& client,
                                     const IcmpEchoSummary& summary) override;
    void echoRequestTimedOut(IcmpEchoClient& client, const IcmpEchoSummary& summary) override;
    void echoClientFailed(IcmpEchoClient& client, const std::string& error) override;

    DataBase& store_;
    std::vector<ServerRow> servers_;
    Listener& listener_;
    int serverIndex_ = -1;
    std::unique_ptr<IcmpEchoClient> ping_;
};

// The servers of a list as the end of a pass logs them: their sids.
std::string listedServers(const std::vector<ServerRow>& rows);
