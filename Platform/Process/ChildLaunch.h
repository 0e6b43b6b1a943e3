#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// What a child is started with, prepared in full before fork() so that the
// child allocates nothing: an argument list (no shell), a fixed minimal
// environment, a working folder.
class ChildImage {
public:
    ChildImage(std::string program, std::vector<std::string> arguments,
               std::string workingDirectory);
    ChildImage(const ChildImage&) = delete;
    ChildImage& operator=(const ChildImage&) = delete;

    const std::string& program() const { return program_; }
    char* const* argv() const { return argv_.data(); }
    const char* workingDirectory() const;

private:
    const std::string program_;
    const std::vector<std::string> arguments_;
    const std::string workingDirectory_;
    std::vector<char*> argv_;
};

// The environment every child gets: nothing of ours leaks through.
char* const* childEnvironment();

// Starts the image with `stdinFd` and `stdoutFd` as its standard input and
// output (-1 keeps ours), our standard error, no other descriptor, default
// signal handling, and a parent-death signal bound to the calling thread: the
// child is sent SIGTERM when that thread ends. Returns the pid, or -1 with
// `error` set once the program could not be started (the child is reaped).
pid_t launchChild(const ChildImage& image, int stdinFd, int stdoutFd, std::string& error);
