#pragma once

#include "Platform/Process/ChildProcess.h"
#include "tests/support/files/TestFolder.h"

#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>

// The real NetworkManager with its L2TP plug-in in namespaces of its own, on a
// private system bus (networkmanager-in-namespace beside this file). What it
// and the plug-in write to /etc, /var/lib and /run lands in this fixture's
// folder, where a test reads it; the machine's files stay untouched.
class NetworkManagerInNamespace {
public:
    // With `withSource`, an active connection whose gateway never answers
    // carries VPNs; without, NetworkManager has nothing to start them over.
    explicit NetworkManagerInNamespace(bool withSource);
    ~NetworkManagerInNamespace();

    // Starts it and waits until it is ready; false after a message when it
    // could not.
    bool start(std::string& error);

    std::string busAddress() const { return "unix:path=" + (folder_ / "bus").string(); }
    // Runs the words after it in NetworkManager's mount and network namespaces.
    std::vector<std::string> enterPrefix() const;
    // Where the namespace's /etc/<relative> and /run/<relative> are written.
    std::filesystem::path etc(const std::string& relative) const {
        return folder_ / "etc" / relative;
    }
    std::filesystem::path run(const std::string& relative) const {
        return folder_ / "run" / relative;
    }

private:
    TestFolder folder_;
    const bool withSource_;
    pid_t pid_ = 0;
    std::unique_ptr<ChildProcess> process_;
};
