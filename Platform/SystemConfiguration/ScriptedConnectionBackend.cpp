/*
 * Queues scripts of status steps and replays one per start() or stop(), taken from the front of
 * that call's own queue. play() moves the script to a new thread, which writes each step into
 * states_ and then calls notify(), while status() and extendedStatus() read the same map. A script
 * has to be queued before the call meant to use it.
 */
#include "Platform/SystemConfiguration/ScriptedConnectionBackend.h"

#include "Platform/SystemConfiguration/SCSchema.h"

ScriptedConnectionBackend::~ScriptedConnectionBackend() {
    for (std::thread& player : players_) {
        // Joined without taking the mutex: a player locks it for each step, so holding it here
        // would deadlock.
        player.join();
    }
}

void ScriptedConnectionBackend::scriptStart(Script script) {
    MutexLock guard(mutex_);
    startScripts_.push_back(std::move(script));
}

void ScriptedConnectionBackend::scriptStop(Script script) {
    MutexLock guard(mutex_);
    stopScripts_.push_back(std::move(script));
}

std::vector<nlohmann::json> ScriptedConnectionBackend::appliedPreferences() const {
    MutexLock guard(mutex_);
    return applied_;
}

std::vector<nlohmann::json> ScriptedConnectionBackend::startOptions() const {
    MutexLock guard(mutex_);
    return startOptions_;
}

int ScriptedConnectionBackend::stopCount() const {
    MutexLock guard(mutex_);
    return stopCount_;
}

bool ScriptedConnectionBackend::apply(const nlohmann::json& preferences, std::string&) {
    MutexLock guard(mutex_);
    applied_.push_back(preferences);
    return true;
}

SCNetworkConnectionStatus ScriptedConnectionBackend::status(const std::string& serviceID) {
    MutexLock guard(mutex_);
    // An ID not seen before gets a default entry here, so it reads as disconnected.
    return states_[serviceID].status;
}

nlohmann::json ScriptedConnectionBackend::extendedStatus(const std::string& serviceID) {
    MutexLock guard(mutex_);
    const State& state = states_[serviceID];
    nlohmann::json extended = {{"Status", state.status}};
    if (state.lastCause) {
        extended[kSCEntNetPPP] = {{kSCPropNetPPPLastCause, *state.lastCause}};
    }
    return extended;
}

bool ScriptedConnectionBackend::start(const std::string& serviceID,
                                      const nlohmann::json& userOptions, std::string&) {
    MutexLock guard(mutex_);
    startOptions_.push_back(userOptions);
    play(serviceID, startScripts_);
    return true;
}

bool ScriptedConnectionBackend::stop(const std::string& serviceID, std::string&) {
    MutexLock guard(mutex_);
    ++stopCount_;
    play(serviceID, stopScripts_);
    return true;
}

void ScriptedConnectionBackend::play(const std::string& serviceID, std::deque<Script>& scripts) {
    if (scripts.empty()) {
        return;
    }
    Script script = std::move(scripts.front());
    scripts.pop_front();
    // The caller still holds the mutex, so the first step cannot take effect before start() or
    // stop() lets go of it.
    players_.emplace_back([this, serviceID, script = std::move(script)] {
        for (const Step& step : script) {
            {
                MutexLock guard(mutex_);
                State& state = states_[serviceID];
                state.status = step.status;
                // A step without a cause keeps the earlier one: after steps with causes 5 and
                // none, 5 is still reported.
                if (step.lastCause) {
                    state.lastCause = step.lastCause;
                }
            }
            // Called with the mutex released, so code run from here can ask for status() without
            // deadlocking.
            notify(serviceID, step.status);
        }
    });
}
