#pragma once

#include "tests/support/files/TestFolder.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

// A real KavrinHelper for a test: its own temporary socket directory and home
// (homeVariables), by default under /run (the helper runs the scripts it
// installs there only from a root-owned folder that others cannot change),
// log lines copied to stderr and collected here. The helper found by default is the build's
// KavrinHelper; a test build of the helper can be named instead. A running helper is killed when
// the fixture goes.
class HelperProcess {
public:
    HelperProcess();
    // Its socket directory and home in a fresh folder below `parent`.
    explicit HelperProcess(std::string executable, const std::filesystem::path& parent = "/run");
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // Extra environment for the next start.
    void setEnvironment(const std::string& name, const std::string& value);
    // Words that run the helper, e.g. {"/usr/sbin/ip", "netns", "exec", ns}; the
    // last one must exec the helper in place so pid() stays the helper's.
    void setCommandPrefix(std::vector<std::string> words) { commandPrefix_ = std::move(words); }

    // Starts the helper and waits until it listens; false when it ended first.
    bool start();
    // SIGTERM and SIGKILL; both wait for the end and answer the wait status.
    int stop();
    int kill();
    bool isRunning() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Waits (at most 30 s) for a log line holding `needle` among the lines
    // from number `fromLine` on; false when the helper ended without one.
    bool waitForLine(const std::string& needle, std::size_t fromLine = 0);
    // The same for `count` such lines.
    bool waitForLines(const std::string& needle, std::size_t count, std::size_t fromLine = 0);
    // Number of collected lines, a mark for waitForLine.
    std::size_t lineCount() const;
    std::size_t countLines(const std::string& needle, std::size_t fromLine = 0) const;
    std::vector<std::string> lines() const;

    const std::string& socketDirectory() const { return socketDirectory_; }
    std::string socketPath() const;
    const std::string& homeDirectory() const { return homeDirectory_; }

private:
    void readLines(int descriptor);
    int waitForEnd(int signal);

    const std::string executable_;
    TestFolder root_;
    std::string socketDirectory_;
    std::string homeDirectory_;
    std::map<std::string, std::string> environment_;
    std::vector<std::string> commandPrefix_;
    pid_t pid_ = -1;
    std::thread reader_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    bool readerDone_ = true;
};
