/*
 * Builds the polkit subject for a pinned peer from its pid, uid and kernel start time. The pid and
 * uid are filled in even when the start time then fails.
 */
#include "Platform/Security/Polkit/PolkitSubject.h"

#include <fstream>
#include <sstream>

namespace {

constexpr int kStartTimeField = 22;

// Field 22 of /proc/<pid>/stat; the fields after the command's closing
// parenthesis are counted, as the command itself may hold spaces and ')'.
bool readStartTime(pid_t pid, std::uint64_t& startTime) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line)) {
        return false;
    }
    const std::size_t commandEnd = line.rfind(')');
    if (commandEnd == std::string::npos) {
        return false;
    }
    std::istringstream fields(line.substr(commandEnd + 1));
    std::string field;
    // Field 3 comes first after the parenthesis, so 19 fields (3 to 21) are skipped and 22 is left
    // to read; a short line fails that read.
    for (int index = 3; index < kStartTimeField && fields >> field; ++index) {
    }
    return static_cast<bool>(fields >> startTime);
}

} // namespace

bool PolkitSubject::ofPeer(const PeerProcess& peer, PolkitSubject& subject, std::string& error) {
    subject.pid = peer.pid();
    subject.uid = peer.uid();
    // Checked after reading, since a reused pid would give another process's start time.
    if (!readStartTime(peer.pid(), subject.startTime) || !peer.stillAlive()) {
        error = "the start time of process " + std::to_string(peer.pid()) + " cannot be read";
        return false;
    }
    return true;
}
