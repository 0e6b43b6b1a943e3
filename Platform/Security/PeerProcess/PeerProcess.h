#pragma once

#include <string>
#include <sys/types.h>

// The process that connected to a Unix socket (SO_PEERCRED), pinned by a
// pidfd: the socket's own when the kernel offers SO_PEERPIDFD (6.5 on), else
// one opened from the pid, where a pid reused between the peer's connect and
// this call cannot be told apart. Whatever is read from /proc/<pid> belongs
// to the peer when stillAlive() holds afterwards. Its address space is held
// from open() on (an open /proc/<pid>/maps reads empty once the process has
// executed another program), so unchanged() tells whether what was read
// about its program still holds.
class PeerProcess {
public:
    static bool open(int socket, PeerProcess& peer, std::string& error);
    PeerProcess() = default;
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    pid_t pid() const { return pid_; }
    uid_t uid() const { return uid_; }
    // Whether the process has not ended since open().
    bool stillAlive() const;
    // Whether it has neither ended nor executed a program since open().
    bool unchanged() const;
    // Readable once the process has ended.
    int endedDescriptor() const { return pidfd_; }

private:
    pid_t pid_ = 0;
    uid_t uid_ = 0;
    int pidfd_ = -1;
    int addressSpace_ = -1;
};
