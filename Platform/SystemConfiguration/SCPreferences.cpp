/*
 * Keeps a session's copy of the network preferences and writes it back under a file lock. A
 * generation number in the document shows whether another session has committed since this one
 * loaded: lock() compares it with the store's, and commitChanges() raises it by one. Applying is a
 * separate step after committing, and it reads the store again instead of using the session's
 * copy, so uncommitted edits never reach the backend.
 */
#include "Platform/SystemConfiguration/SCPreferences.h"

#include "Platform/SystemConfiguration/SCError.h"
#include "Platform/SystemConfiguration/SCIdentifiers.h"

#include "Platform/Log/Log.h"

namespace {

constexpr const char* kGeneration = "Generation";

// Preferences that were never written hold one empty current set.
nlohmann::json freshPreferences() {
    const std::string setID = SCIdentifiers::make();
    // Starts at 0, which is also what lock() assumes for a document without the number.
    return {{kGeneration, 0},
            {"CurrentSet", setID},
            {"Sets", {{setID, {{"Name", "Automatic"}, {"Services", nlohmann::json::array()}}}}},
            {"NetworkServices", nlohmann::json::object()}};
}

} // namespace

// The lock takes its path from file_, so file_ must stay declared before lock_.
SCPreferences::SCPreferences(std::string name, const NetworkSystem& system)
    : name_(std::move(name)), system_(system), file_(system.preferencesPath),
      lock_(file_.lockPath()) {}

std::shared_ptr<SCPreferences> SCPreferences::create(std::string name,
                                                     const NetworkSystem& system) {
    std::shared_ptr<SCPreferences> preferences(new SCPreferences(std::move(name), system));
    if (!preferences->load()) {
        return nullptr;
    }
    return preferences;
}

std::shared_ptr<SCPreferences>
SCPreferences::createWithAuthorization(std::string name, const NetworkSystem& system,
                                       const NetworkAuthorization& authorization) {
    if (!authorization.isValid()) {
        setSCError(kSCStatusAccessError);
        return nullptr;
    }
    return create(std::move(name), system);
}

bool SCPreferences::load() {
    std::string error;
    nlohmann::json stored;
    if (!file_.prepareFolder(error) || !file_.read(stored, error)) {
        Log::notice("Network preferences of %s unreadable: %s", name_.c_str(), error.c_str());
        setSCError(kSCStatusFailed);
        return false;
    }
    // Only reached after a good read, so a failed load leaves the session's copy as it was.
    document_ = stored.empty() ? freshPreferences() : std::move(stored);
    return true;
}

long long SCPreferences::storedGeneration() const {
    nlohmann::json stored;
    std::string error;
    if (!file_.read(stored, error)) {
        // Committed numbers count up from 0, so -1 matches none and lock() reports an unreadable
        // store as stale.
        return -1;
    }
    return stored.value(kGeneration, 0LL);
}

bool SCPreferences::lock() {
    // A lock already held is not checked against the store again, and calls do not nest: one
    // unlock() releases it.
    if (lock_.isLocked()) {
        return true;
    }
    if (!lock_.lock()) {
        setSCError(kSCStatusAccessError);
        return false;
    }
    // Compared only once the lock is held, so that no other locking session can commit in between.
    // If two sessions load generation 4 and one commits 5, the other finds 5 against its 4, gives
    // the lock back and has to synchronize.
    if (storedGeneration() != document_.value(kGeneration, 0LL)) {
        lock_.unlock();
        setSCError(kSCStatusStale);
        return false;
    }
    return true;
}

bool SCPreferences::unlock() {
    if (!lock_.isLocked()) {
        setSCError(kSCStatusNeedLock);
        return false;
    }
    lock_.unlock();
    return true;
}

bool SCPreferences::commitChanges() {
    // A lock the caller took stays held afterwards; one taken here is released on success and
    // failure alike.
    const bool heldBefore = lock_.isLocked();
    if (!heldBefore && !lock()) {
        return false;
    }
    // Works on a copy so that a failed write leaves the session at its old generation, still
    // matching the store, with its edits kept for another try.
    nlohmann::json next = document_;
    next[kGeneration] = document_.value(kGeneration, 0LL) + 1;
    std::string error;
    const bool written = file_.write(next, error);
    if (written) {
        document_ = std::move(next);
    } else {
        Log::notice("Network preferences of %s not written: %s", name_.c_str(), error.c_str());
        setSCError(kSCStatusFailed);
    }
    if (!heldBefore) {
        lock_.unlock();
    }
    return written;
}

bool SCPreferences::applyChanges() {
    nlohmann::json committed;
    std::string error;
    if (!file_.read(committed, error)) {
        setSCError(kSCStatusFailed);
        return false;
    }
    if (!system_.backend->apply(committed.empty() ? freshPreferences() : committed, error)) {
        Log::notice("Network preferences of %s not applied: %s", name_.c_str(), error.c_str());
        setSCError(kSCStatusFailed);
        return false;
    }
    return true;
}

void SCPreferences::synchronize() {
    // A failure shows only in SCError(), and the old copy then remains.
    load();
}
