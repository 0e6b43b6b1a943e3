#pragma once

#include "Platform/Security/CodeSigning/FileIdentity.h"
#include "Platform/Threading/Mutex.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>

// Outcomes of signature checks, by the identity of the executable and of its
// signature file, so a program that connects again is not hashed again. The
// one cache of the process is made by main() (a SharedInstance); it forgets
// everything once it holds kCapacity.
class VerifiedCodeCache {
public:
    struct Outcome {
        bool valid = false;
        std::string identifier;     // when valid
        std::string leafCommonName; // when valid
        std::string error;          // when not
    };
    using Key = std::pair<FileIdentity, FileIdentity>; // executable, signature

    static constexpr std::size_t kCapacity = 256;

    static VerifiedCodeCache& shared();

    std::optional<Outcome> find(const Key& key) const;
    void store(const Key& key, Outcome outcome);

private:
    mutable Mutex mutex_;
    std::map<Key, Outcome> outcomes_ GUARDED_BY(mutex_);
};
