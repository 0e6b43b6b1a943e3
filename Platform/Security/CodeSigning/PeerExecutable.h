#pragma once

#include "Platform/Security/CodeSigning/FileIdentity.h"
#include "Platform/Security/PeerProcess/PeerProcess.h"

#include <string>
#include <sys/types.h>

// The program a socket's peer process (PeerProcess) runs: the file behind
// /proc/<pid>/exe and the signature file beside the program's path ("<path>.sig", opened without
// following a final symlink or waiting on a FIFO, and only when it is a regular file of bounded
// size). What was read belongs to the peer only when stillAlive() holds afterwards.
class PeerExecutable {
public:
    // `process` must outlive `peer`.
    static bool open(const PeerProcess& process, PeerExecutable& peer, std::string& error);
    PeerExecutable() = default;
    ~PeerExecutable();
    PeerExecutable(const PeerExecutable&) = delete;
    PeerExecutable& operator=(const PeerExecutable&) = delete;

    pid_t pid() const { return process_->pid(); }
    const std::string& path() const { return path_; }
    // What the two files are, to recognise them again without reading them.
    const FileIdentity& executableIdentity() const { return executableIdentity_; }
    const FileIdentity& signatureIdentity() const { return signatureIdentity_; }

    bool readSignature(std::string& signature, std::string& error) const;
    // The executable's codeDigest(), read a piece at a time: a program of any
    // allowed size costs the helper no more than one piece of memory.
    bool executableDigest(std::string& digest, std::string& error) const;
    bool stillAlive() const { return process_->stillAlive(); }

private:
    const PeerProcess* process_ = nullptr;
    int executable_ = -1;
    int signature_ = -1;
    std::string path_;
    FileIdentity executableIdentity_;
    FileIdentity signatureIdentity_;
};
