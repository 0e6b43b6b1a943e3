#pragma once

#include "Platform/SystemConfiguration/SCConnectionBackend.h"
#include "Platform/Threading/Mutex.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A backend for tests: each start and stop plays the next scripted sequence
// of status changes on a thread of its own, as a system would report them.
class ScriptedConnectionBackend : public SCConnectionBackend {
public:
    struct Step {
        SCNetworkConnectionStatus status;
        // The PPP last cause reported from this step on.
        std::optional<int> lastCause;
    };
    using Script = std::vector<Step>;

    ~ScriptedConnectionBackend() override;

    // Sequences for the coming starts and stops, taken in order; a start or
    // stop with none scripted plays nothing.
    void scriptStart(Script script);
    void scriptStop(Script script);

    std::vector<nlohmann::json> appliedPreferences() const;
    std::vector<nlohmann::json> startOptions() const;
    int stopCount() const;

    bool apply(const nlohmann::json& preferences, std::string& error) override;
    SCNetworkConnectionStatus status(const std::string& serviceID) override;
    nlohmann::json extendedStatus(const std::string& serviceID) override;
    bool start(const std::string& serviceID, const nlohmann::json& userOptions,
               std::string& error) override;
    bool stop(const std::string& serviceID, std::string& error) override;

private:
    struct State {
        SCNetworkConnectionStatus status = kSCNetworkConnectionDisconnected;
        std::optional<int> lastCause;
    };
    void play(const std::string& serviceID, std::deque<Script>& scripts) REQUIRES(mutex_);

    mutable Mutex mutex_;
    std::deque<Script> startScripts_ GUARDED_BY(mutex_);
    std::deque<Script> stopScripts_ GUARDED_BY(mutex_);
    std::map<std::string, State> states_ GUARDED_BY(mutex_);
    std::vector<nlohmann::json> applied_ GUARDED_BY(mutex_);
    std::vector<nlohmann::json> startOptions_ GUARDED_BY(mutex_);
    int stopCount_ GUARDED_BY(mutex_) = 0;
    std::vector<std::thread> players_ GUARDED_BY(mutex_);
};
