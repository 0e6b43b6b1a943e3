/*
 * Asks polkit whether a process may perform one action, and remembers the answer briefly. check()
 * looks among the kept answers first and calls ask() when there is none; ask() connects to the
 * system bus on first use and reuses that connection. Each of the two mutexes guards its own
 * state, and they are not held together, so a slow call does not hold up subjects whose answer is
 * kept. Failures are sorted into refusals, which are kept, and an unreachable authority, which is
 * not.
 */
#include "Platform/Security/Polkit/PolkitAuthority.h"

#include <cstring>
#include <string_view>
#include <systemd/sd-bus.h>

namespace {

constexpr char kService[] = "org.freedesktop.PolicyKit1";
constexpr char kPath[] = "/org/freedesktop/PolicyKit1/Authority";
constexpr char kInterface[] = "org.freedesktop.PolicyKit1.Authority";

// Errors that mean nobody is there to ask, as opposed to polkit refusing:
// among them every way the bus can fail to start polkitd on demand.
bool meansUnreachable(const sd_bus_error& error, int result) {
    static const char* const kUnreachable[] = {
        "org.freedesktop.DBus.Error.ServiceUnknown", "org.freedesktop.DBus.Error.NameHasNoOwner",
        "org.freedesktop.DBus.Error.NoReply",        "org.freedesktop.DBus.Error.Timeout",
        "org.freedesktop.DBus.Error.TimedOut",       "org.freedesktop.DBus.Error.Disconnected",
        "org.freedesktop.DBus.Error.NoServer",       "org.freedesktop.DBus.Error.LimitsExceeded"};
    // Compared as prefixes because the last part of the name varies:
    // org.freedesktop.DBus.Error.Spawn.ChildExited matches the first.
    static const std::string_view kActivationFailures[] = {"org.freedesktop.DBus.Error.Spawn.",
                                                           "org.freedesktop.systemd1."};
    if (!sd_bus_error_is_set(&error)) {
        return true; // the transport failed (result < 0 without a D-Bus error)
    }
    for (const char* name : kUnreachable) {
        if (sd_bus_error_has_name(&error, name)) {
            return true;
        }
    }
    const std::string_view name = error.name;
    for (const std::string_view prefix : kActivationFailures) {
        if (name.starts_with(prefix)) {
            return true;
        }
    }
    // Other error names can still carry a result that shows a timeout or a lost connection.
    return result == -ETIMEDOUT || result == -ECONNRESET || result == -ENOTCONN;
}

std::string describe(const sd_bus_error& error, int result) {
    return sd_bus_error_is_set(&error)
               ? std::string(error.name) + ": " + (error.message ? error.message : "")
               : std::string(std::strerror(-result));
}

} // namespace

PolkitAuthority::PolkitAuthority(std::string actionId) : actionId_(std::move(actionId)) {}

PolkitAuthority::~PolkitAuthority() {
    // Accepts null, so an authority that never connected needs no check.
    sd_bus_flush_close_unref(bus_);
}

PolkitAuthority::Answer PolkitAuthority::check(const PolkitSubject& subject, std::string& error) {
    // Taken before polkit is asked, so the lifetime counts from the start of the check: an answer
    // that takes 1.5 s to arrive is kept for another 3.5 s.
    const auto now = std::chrono::steady_clock::now();
    {
        MutexLock lock(keptMutex_);
        forgetExpired(now);
        if (const auto found = kept_.find(subject); found != kept_.end()) {
            // A kept answer leaves error untouched, also when it is a refusal.
            return found->second.authorized ? Answer::Authorized : Answer::NotAuthorized;
        }
    }
    const Answer answer = ask(subject, error);
    // Unreachable is not kept, so the next check tries again at once and does not repeat the
    // failure for five seconds.
    if (answer != Answer::Unreachable) {
        MutexLock lock(keptMutex_);
        kept_.insert_or_assign(subject, Kept{answer == Answer::Authorized, now + kAnswerLifetime});
    }
    return answer;
}

void PolkitAuthority::forgetExpired(std::chrono::steady_clock::time_point now) {
    std::erase_if(kept_, [now](const auto& entry) { return entry.second.until <= now; });
}

PolkitAuthority::Answer PolkitAuthority::ask(const PolkitSubject& subject, std::string& error) {
    // Held through the whole call, so a second caller waits here before its own call begins.
    MutexLock lock(busMutex_);
    if (bus_ == nullptr) {
        const int opened = sd_bus_open_system(&bus_);
        if (opened < 0) {
            bus_ = nullptr;
            error = std::string("system bus: ") + std::strerror(-opened);
            return Answer::Unreachable;
        }
    }
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error callError = SD_BUS_ERROR_NULL;
    int result = sd_bus_message_new_method_call(bus_, &call, kService, kPath, kInterface,
                                                "CheckAuthorization");
    if (result >= 0) {
        // The signature reads as the subject (a kind and three named variants), the action, an
        // empty details map counted by 0, flags 0 for no interaction, and an empty cancellation
        // id. The casts matter: variadic arguments must have exactly the width their type letter
        // announces.
        result = sd_bus_message_append(
            call, "(sa{sv})sa{ss}us", "unix-process", 3, "pid", "u",
            static_cast<std::uint32_t>(subject.pid), "start-time", "t", subject.startTime, "uid",
            "i", static_cast<std::int32_t>(subject.uid), actionId_.c_str(), 0, 0u, "");
    }
    if (result >= 0) {
        const auto bound = std::chrono::duration_cast<std::chrono::microseconds>(kCallBound);
        result =
            sd_bus_call(bus_, call, static_cast<std::uint64_t>(bound.count()), &callError, &reply);
    }
    // Each step below runs only if the earlier ones succeeded, so result holds the first failure.
    int authorized = 0;
    int challenge = 0;
    if (result >= 0) {
        result = sd_bus_message_enter_container(reply, SD_BUS_TYPE_STRUCT, "bba{ss}");
    }
    if (result >= 0) {
        // An action that would need the user to authenticate comes back with authorized false and
        // challenge true, and so counts as NotAuthorized.
        result = sd_bus_message_read(reply, "bb", &authorized, &challenge);
    }
    Answer answer = authorized ? Answer::Authorized : Answer::NotAuthorized;
    if (result < 0) {
        error = "polkit: " + describe(callError, result);
        answer = meansUnreachable(callError, result) ? Answer::Unreachable : Answer::NotAuthorized;
        if (answer == Answer::Unreachable) {
            // The next check connects anew: the bus or polkit may be back.
            bus_ = sd_bus_flush_close_unref(bus_);
        }
    }
    // Reached on success and failure alike; the unref calls accept messages that were never
    // created.
    sd_bus_error_free(&callError);
    sd_bus_message_unref(call);
    sd_bus_message_unref(reply);
    return answer;
}
