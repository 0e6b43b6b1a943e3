/*
 * Walks through the server list with one echo client at a time. measureNext moves the index on,
 * reports progress and starts a client; that client's first final event reaches endTurn, which
 * stores the value and calls measureNext again until the list is used up. The index and the
 * current client are the shared state: the index tells which row a result belongs to, and the
 * client tells which events still count.
 */
#include "App/Screens/LatencyPass.h"

#include "Platform/Log/Log.h"

#include <algorithm>

using namespace std::chrono_literals;

LatencyPass::LatencyPass(DataBase& store, std::vector<ServerRow> servers, Listener& listener)
    : store_(store), servers_(std::move(servers)), listener_(listener) {}

LatencyPass::~LatencyPass() = default;

void LatencyPass::start() {
    // One before the first row, because measureNext increments before it measures.
    serverIndex_ = -1;
    measureNext();
}

void LatencyPass::cancel() {
    // With no current client, endTurn ignores late events, so the chain stops without a call to
    // passEnded.
    ping_.reset();
}

void LatencyPass::measureNext() {
    ++serverIndex_;
    listener_.passMovedTo(serverIndex_);
    const auto count = servers_.size();
    Log::line(Log::format("Total Servers %lu", static_cast<unsigned long>(count)));
    if (count == 0) {
        listener_.passEnded();
        return;
    }
    // Counts finished servers, not the one about to start: with 4 servers, index 2 gives 50 and
    // the closing call with index 4 gives 100.
    const float percent = static_cast<float>(serverIndex_) / static_cast<float>(count) * 100.0F;
    Log::line(Log::format("Progress Bar Calculated value %f", static_cast<double>(percent)));
    listener_.passProgressed(percent);
    if (static_cast<std::size_t>(serverIndex_) >= count) {
        ping_.reset();
        // The listener may delete this pass in the call, so no member may be touched afterwards.
        listener_.passEnded();
        return;
    }
    ping_ = std::make_unique<IcmpEchoClient>(
        servers_[static_cast<std::size_t>(serverIndex_)].shown("dns"));
    ping_->setReceiver(this);
    ping_->setReplyTimeout(1000ms);
    ping_->setInterval(900ms);
    IcmpEchoClient* client = ping_.get();
    ping_->setUp([this, client](bool success, const std::string& error) {
        if (success) {
            client->start();
            return;
        }
        Log::line("failed to start ping because " + error);
        endTurn(*client, "0.0");
    });
}

void LatencyPass::endTurn(IcmpEchoClient& client, const std::string& value) {
    // A second event from a client whose turn is over would otherwise store a value for the wrong
    // row and skip a server.
    if (&client != ping_.get()) {
        return;
    }
    // Must come before measureNext, which moves the index to the next row. After the reset
    // `client` is gone, so callers do nothing more once endTurn returns.
    store(value);
    ping_.reset();
    measureNext();
}

void LatencyPass::store(const std::string& value) {
    try {
        store_.InsertPing(servers_[static_cast<std::size_t>(serverIndex_)].shown("sid"), value);
    } catch (const StoreError& error) {
        Log::line(std::string("Failed to store a round-trip time: ") + error.what());
    }
}

// Only logged: the turn stays open until a reply, a time-out or a failure.
void LatencyPass::echoRequestSent(IcmpEchoClient&, const IcmpEchoSummary& summary) {
    Log::line("SENT>   " + summary.text);
}

void LatencyPass::echoRequestFailedToSend(IcmpEchoClient& client, const IcmpEchoSummary& summary,
                                          const std::string& error) {
    Log::line("FSENT>  " + summary.text + ", " + error);
    endTurn(client, "0.0");
}

// Below a millisecond is still an answer: 0 would read as a failure.
void LatencyPass::echoReplyReceived(IcmpEchoClient& client, const IcmpEchoSummary& summary) {
    Log::line("REPLY>  " + summary.text);
    // The cast drops the fraction: 0.0237 s is stored as "23", while 0.0004 s becomes 0 and is
    // raised to "1".
    const auto milliseconds = static_cast<std::int32_t>(summary.roundTripSeconds * 1000.0);
    endTurn(client, std::to_string(std::max<std::int32_t>(milliseconds, 1)));
}

void LatencyPass::unexpectedEchoReplyReceived(IcmpEchoClient& client,
                                              const IcmpEchoSummary& summary) {
    Log::line("BREPLY> " + summary.text);
    endTurn(client, "0.0");
}

void LatencyPass::echoRequestTimedOut(IcmpEchoClient& client, const IcmpEchoSummary& summary) {
    Log::line("TIMOUT> " + summary.text);
    endTurn(client, "0.0");
}

std::string listedServers(const std::vector<ServerRow>& rows) {
    std::string listed = "(";
    for (const ServerRow& row : rows) {
        // Longer than the opening bracket means a sid came before: sids 3 and 7 give "(3, 7)", and
        // an empty list gives "()".
        if (listed.size() > 1) {
            listed += ", ";
        }
        listed += row.shown("sid");
    }
    return listed + ")";
}

void LatencyPass::echoClientFailed(IcmpEchoClient& client, const std::string& error) {
    Log::line("FAIL>   " + error);
    endTurn(client, "0.0");
}
