#pragma once

#include <string>
#include <sys/types.h>

// The program running at the other end of a Unix socket: the peer's pid from
// SO_PEERCRED, the bytes of /proc/<pid>/exe and the signature file beside the
// program's path ("<path>.sig"). The process is pinned by a pidfd (the
// socket's own when the kernel offers SO_PEERPIDFD, else one opened from the
// pid) and must still be alive once everything is read, so a pid that was
// reused meanwhile is never taken for the peer.
class PeerExecutable {
public:
    static bool read(int socket, PeerExecutable& peer, std::string& error);

    pid_t pid() const { return pid_; }
    const std::string& path() const { return path_; }
    const std::string& bytes() const { return bytes_; }
    const std::string& signature() const { return signature_; }

private:
    pid_t pid_ = 0;
    std::string path_;
    std::string bytes_;
    std::string signature_;
};
