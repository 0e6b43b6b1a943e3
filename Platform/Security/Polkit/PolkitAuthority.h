#pragma once

#include "Platform/Security/Polkit/PolkitSubject.h"
#include "Platform/Threading/Mutex.h"

#include <chrono>
#include <map>
#include <string>

struct sd_bus;

// polkit's authority on the system bus (DBUS_SYSTEM_BUS_ADDRESS when set):
// CheckAuthorization of one action for a process, without interaction.
// Answers are kept for kAnswerLifetime per subject, so a client that asks
// often costs one round trip to polkit now and then.
class PolkitAuthority {
public:
    enum class Answer { Authorized, NotAuthorized, Unreachable };

    static constexpr auto kAnswerLifetime = std::chrono::seconds(5);
    static constexpr auto kCallBound = std::chrono::seconds(2);

    explicit PolkitAuthority(std::string actionId);
    ~PolkitAuthority();
    PolkitAuthority(const PolkitAuthority&) = delete;
    PolkitAuthority& operator=(const PolkitAuthority&) = delete;

    // Unreachable, with `error`, when no bus or no polkit answered in time.
    Answer check(const PolkitSubject& subject, std::string& error);

private:
    struct Kept {
        bool authorized;
        std::chrono::steady_clock::time_point until;
    };

    Answer ask(const PolkitSubject& subject, std::string& error) EXCLUDES(busMutex_);
    void forgetExpired(std::chrono::steady_clock::time_point now) REQUIRES(keptMutex_);

    const std::string actionId_;
    Mutex busMutex_; // one call on the bus at a time
    sd_bus* bus_ GUARDED_BY(busMutex_) = nullptr;
    Mutex keptMutex_;
    std::map<PolkitSubject, Kept> kept_ GUARDED_BY(keptMutex_);
};
