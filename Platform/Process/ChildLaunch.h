#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// What a child is started with, prepared in full before fork() so that the
// child allocates nothing: an argument list (no shell), a fixed minimal
// environment plus the given entries, a working folder.
class ChildImage {
public:
    ChildImage(std::string program, std::vector<std::string> arguments,
               std::string workingDirectory, std::vector<std::string> environment = {});
    ChildImage(const ChildImage&) = delete;
    ChildImage& operator=(const ChildImage&) = delete;

    const std::string& program() const { return program_; }
    char* const* argv() const { return argv_.data(); }
    char* const* envp() const { return envp_.data(); }
    const char* workingDirectory() const;
    // Runs the open file `descriptor` (O_PATH is enough) instead of looking
    // the program up by path, so what was checked on it is what runs. The
    // image does not own it; it must stay open until the start.
    void runDescriptor(int descriptor) { programDescriptor_ = descriptor; }
    int programDescriptor() const { return programDescriptor_; }

private:
    const std::string program_;
    const std::vector<std::string> arguments_;
    const std::string workingDirectory_;
    const std::vector<std::string> environment_;
    std::vector<char*> argv_;
    std::vector<char*> envp_;
    int programDescriptor_ = -1;
};

// "NAME=value" for each of `names` set in this process: what a caller passes
// on to a child beside the fixed environment.
std::vector<std::string> passedOnEntries(const std::vector<std::string>& names);

// The standard streams a child gets (-1 keeps ours) and how it is tied to us:
// an attached child is sent SIGTERM when the thread that started it ends; a
// detached one runs in a session of its own.
struct ChildSetup {
    int input = -1;
    int output = -1;
    int errorOutput = -1;
    bool detached = false;
};

// The program's full path: a bare name is looked up on the fixed PATH that
// children get; empty when not found there.
std::string programOnFixedPath(const std::string& name);

// Starts the image with no descriptor of ours beyond its standard streams and
// with default signal handling. Returns the pid, or -1 with `error` set once
// the program could not be started (the child is reaped).
pid_t launchChild(const ChildImage& image, const ChildSetup& setup, std::string& error);

// The child's side of a start, for a caller that has forked itself: only
// async-signal-safe calls. A start failure is written to `statusFd` as errno.
[[noreturn]] void becomeChild(const ChildImage& image, const ChildSetup& setup, int statusFd,
                              pid_t parent);
