#pragma once

#include "Platform/Security/CodeSigning/FileIdentity.h"
#include "Platform/Security/PeerProcess/PeerProcess.h"

#include <string>
#include <sys/types.h>

// The program running at the other end of a Unix socket (PeerProcess): the file behind
// /proc/<pid>/exe and the signature file beside the program's path ("<path>.sig", opened without
// following a final symlink or waiting on a FIFO, and only when it is a regular file of bounded
// size). What was read belongs to the peer only when stillAlive() holds afterwards.
class PeerExecutable {
public:
    static bool open(int socket, PeerExecutable& peer, std::string& error);
    PeerExecutable() = default;
    ~PeerExecutable();
    PeerExecutable(const PeerExecutable&) = delete;
    PeerExecutable& operator=(const PeerExecutable&) = delete;

    pid_t pid() const { return process_.pid(); }
    const std::string& path() const { return path_; }
    // What the two files are, to recognise them again without reading them.
    const FileIdentity& executableIdentity() const { return executableIdentity_; }
    const FileIdentity& signatureIdentity() const { return signatureIdentity_; }

    bool readBytes(std::string& executable, std::string& signature, std::string& error) const;
    bool stillAlive() const { return process_.stillAlive(); }

private:
    PeerProcess process_;
    int executable_ = -1;
    int signature_ = -1;
    std::string path_;
    FileIdentity executableIdentity_;
    FileIdentity signatureIdentity_;
};
