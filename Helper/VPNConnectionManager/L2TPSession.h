#pragma once

#include "Helper/Utils/ClientThread.h"
#include "Platform/SystemConfiguration/NetworkSystem.h"
#include "Platform/SystemConfiguration/SCNetworkConnection.h"
#include "Platform/Threading/Cancellation.h"
#include "Platform/Threading/Mutex.h"
#include "Shared/Protocol/Xpc.pb.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class VPNConnectionManager;

// One start of the L2TP service's connection and the wait for its end: the
// before-start step that starts it and waits on the serving thread's run
// loop, and the worker body that stops it on Disconnect.
class L2TPSession {
public:
    // What the status callback reports to the waiting thread.
    struct WaitRecord {
        std::int32_t result = 1;       // 0 once connected; 1 once disconnected or invalid
        nlohmann::json extendedStatus; // the last one copied; null before any
    };

    // Null (after its log line) when the connection cannot be made.
    static std::shared_ptr<L2TPSession> create(const NetworkSystem& system,
                                               const std::string& serviceID,
                                               std::chrono::milliseconds startBound,
                                               std::chrono::milliseconds stopBound);

    // Starts the connection with `userOptions` and waits; true when it
    // reported connected. A cancelled wait stops the connection again.
    bool beforeStartBlock(const nlohmann::json& userOptions, Cancellation& cancellation)
        EXCLUDES(mutex_);
    // From another thread: a start not yet over gives up, stopping the
    // connection if it was started already.
    void interrupt() EXCLUDES(mutex_);
    // Waits for Disconnect, stops the connection and waits; true when it
    // reported the end.
    bool block(ClientThread& worker, VPNConnectionManager& manager);

    const WaitRecord& record() const { return *record_; }
    // The Connect's detail after a start that did not come up.
    kavrin::ExtStatus failureStatus() const;

private:
    L2TPSession(std::chrono::milliseconds startBound, std::chrono::milliseconds stopBound);
    // Schedules the connection on this thread's loop and logs its state.
    bool scheduleHere(const char* disconnectedText);
    // Runs this thread's loop, scheduled, until the callback stops it,
    // `bound` passes or `cancellation` is raised; false on the last two.
    bool waitForStatus(std::chrono::milliseconds bound, Cancellation& cancellation);

    const std::chrono::milliseconds startBound_;
    const std::chrono::milliseconds stopBound_;
    // Declared before the connection, which points at it, so it outlives it.
    const std::unique_ptr<WaitRecord> record_;
    std::shared_ptr<SCNetworkConnection> connection_;
    bool startTimedOut_ = false;
    enum class StartPhase { Before, Waiting, Over };
    Mutex mutex_;
    StartPhase startPhase_ GUARDED_BY(mutex_) = StartPhase::Before;
    bool interrupted_ GUARDED_BY(mutex_) = false;
};
