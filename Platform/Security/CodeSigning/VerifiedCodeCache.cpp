/*
 * Keeps signature check outcomes in a map that find() and store() reach only under mutex_. find()
 * returns a copy, which stays usable after the lock is released.
 */
#include "Platform/Security/CodeSigning/VerifiedCodeCache.h"

#include "Platform/Lifetime/SharedInstance.h"

VerifiedCodeCache& VerifiedCodeCache::shared() {
    return SharedInstance<VerifiedCodeCache>::current();
}

std::optional<VerifiedCodeCache::Outcome> VerifiedCodeCache::find(const Key& key) const {
    MutexLock lock(mutex_);
    const auto found = outcomes_.find(key);
    if (found == outcomes_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void VerifiedCodeCache::store(const Key& key, Outcome outcome) {
    MutexLock lock(mutex_);
    // Tested before inserting, so the map never exceeds kCapacity: with 256 held, the next store()
    // leaves one.
    if (outcomes_.size() >= kCapacity) {
        outcomes_.clear();
    }
    outcomes_.insert_or_assign(key, std::move(outcome));
}
