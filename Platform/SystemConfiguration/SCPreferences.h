#pragma once

#include "Platform/StoreFile/FileLock.h"
#include "Platform/StoreFile/JsonStoreFile.h"
#include "Platform/SystemConfiguration/NetworkAuthorization.h"
#include "Platform/SystemConfiguration/NetworkSystem.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

// A session on the network preferences, opened under a caller's name. Changes
// are made to this session's copy and written to the store by commitChanges;
// applyChanges hands the committed preferences to the backend. The lock is a
// file lock: a second session that locks waits until the first unlocks.
// Failures set SCError().
class SCPreferences {
public:
    // Null when the store cannot be read.
    static std::shared_ptr<SCPreferences> create(std::string name, const NetworkSystem& system);
    static std::shared_ptr<SCPreferences>
    createWithAuthorization(std::string name, const NetworkSystem& system,
                            const NetworkAuthorization& authorization);
    SCPreferences(const SCPreferences&) = delete;
    SCPreferences& operator=(const SCPreferences&) = delete;

    // Waits for the lock; fails with kSCStatusStale when the store changed
    // since this session read it.
    bool lock();
    bool unlock();
    // Fails with kSCStatusStale when someone else committed since this
    // session read the store.
    bool commitChanges();
    bool applyChanges();
    // Drops uncommitted changes and reads the store again.
    void synchronize();

    // This session's copy of the preferences.
    nlohmann::json& document() { return document_; }
    const nlohmann::json& document() const { return document_; }

private:
    SCPreferences(std::string name, const NetworkSystem& system);
    bool load();
    // The generation number of the preferences now in the store, -1 when
    // the store cannot be read.
    long long storedGeneration() const;

    const std::string name_;
    const NetworkSystem system_;
    const JsonStoreFile file_;
    FileLock lock_;
    nlohmann::json document_;
};
