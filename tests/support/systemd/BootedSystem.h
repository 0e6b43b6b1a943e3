#pragma once

#include "tests/support/files/TestFolder.h"
#include "tests/support/process/CommandRun.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

// A real systemd booted in a container on an overlay of this machine's root
// (boot-container beside this file), for one test: a machine name of its
// own, powered off and cleaned up when the object goes. Needs root.
class BootedSystem {
public:
    // In `networkNamespace` (a name of `ip netns`) when given, else on a
    // network of its own.
    explicit BootedSystem(std::string networkNamespace = "");
    ~BootedSystem();
    BootedSystem(const BootedSystem&) = delete;
    BootedSystem& operator=(const BootedSystem&) = delete;

    // Boots and waits (bounded) until systemd has finished starting up; false
    // with `error` set (and what the container printed) when it did not.
    bool boot(std::string& error);
    // The words that run a program as root inside, with a fixed environment.
    std::vector<std::string> command(const std::vector<std::string>& words) const;
    CommandRun run(const std::vector<std::string>& words) const {
        return runCommand(command(words));
    }
    // Where a path of the container is seen from here, to copy files in.
    std::filesystem::path hostPath(const std::string& inside) const;
    std::string console() const;

private:
    bool findLeader();
    void powerOff();

    TestFolder folder_;
    std::string machine_;
    std::string networkNamespace_;
    pid_t launcher_ = -1;
    pid_t leader_ = -1;
};
