#pragma once

#include "Platform/Security/PeerProcess/PeerProcess.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

// A "unix-process" subject of polkit: the pid, its start time (clock ticks
// since boot, as /proc/<pid>/stat gives it, so a reused pid is another
// subject) and the uid it connected with.
struct PolkitSubject {
    pid_t pid = 0;
    std::uint64_t startTime = 0;
    uid_t uid = 0;

    // The subject of a socket's peer process.
    static bool ofPeer(const PeerProcess& peer, PolkitSubject& subject, std::string& error);

    auto operator<=>(const PolkitSubject&) const = default;
};
