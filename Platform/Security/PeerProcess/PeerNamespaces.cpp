/*
 * Decides whether a pinned peer lives in our user and pid namespaces by comparing the files behind
 * both processes' /proc ns links. The links are found by pid, so a last liveness check confirms
 * they were the peer's.
 */
#include "Platform/Security/PeerProcess/PeerNamespaces.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

bool sameNamespace(const std::string& ourLink, const std::string& theirLink, std::string& error) {
    struct stat ours {};
    struct stat theirs {};
    if (stat(ourLink.c_str(), &ours) != 0 || stat(theirLink.c_str(), &theirs) != 0) {
        error = theirLink + ": " + std::strerror(errno);
        return false;
    }
    // Device and inode together identify a namespace; stat follows the link to it.
    return ours.st_dev == theirs.st_dev && ours.st_ino == theirs.st_ino;
}

} // namespace

bool sharesOurNamespaces(const PeerProcess& process, std::string& error) {
    for (const char* kind : {"user", "pid"}) {
        const std::string theirs = "/proc/" + std::to_string(process.pid()) + "/ns/" + kind;
        if (!sameNamespace(std::string("/proc/self/ns/") + kind, theirs, error)) {
            // Still empty means both links were read but differ, so error must come in empty.
            if (error.empty()) {
                error = "process " + std::to_string(process.pid()) + " is in another " + kind +
                        " namespace";
            }
            return false;
        }
    }
    if (!process.stillAlive()) {
        error = "peer process ended during the check";
        return false;
    }
    return true;
}
