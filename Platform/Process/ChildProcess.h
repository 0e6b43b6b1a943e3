#pragma once

#include "Platform/Process/ChildLaunch.h"
#include "Platform/Threading/ConditionVariable.h"
#include "Platform/Threading/Mutex.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// One program run as a child. It gets an argument list (no shell), a fixed
// minimal environment, stdin and stdout on pipes, our stderr, and no other
// descriptor. It is started by its reader thread, which collects its output
// and lives exactly as long as it does, so the child's parent-death signal
// comes when this process ends, not when the thread that launched it ends.
class ChildProcess {
public:
    using OutputHandler = std::function<void(const std::string& chunk)>;
    enum class Outcome { Found, Exited, TimedOut, Interrupted };
    // How long a child may take to end after SIGTERM before it is killed.
    static constexpr std::chrono::milliseconds kTerminateGrace{10000};

    ChildProcess(std::string program, std::vector<std::string> arguments,
                 std::string workingDirectory);
    // Terminates a running child.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Runs the open file `descriptor` rather than the program's path (see
    // ChildImage::runDescriptor); the process takes it over and closes it.
    void runDescriptor(int descriptor);
    bool launch(std::string& error);
    // Set before launch; called on the reader thread for every chunk read. It
    // must not call terminate(), which waits for that thread.
    void setOutputHandler(OutputHandler handler);
    // Everything collected so far.
    std::string output() const;
    // Blocks until the collected output contains `needle` (Found), the child
    // has ended and its output has been read (Exited, even when the needle came
    // with the last output), `limit` has passed (TimedOut; the child runs on),
    // or interruptWaits() was called (Interrupted, now and from then on).
    Outcome waitForOutput(const std::string& needle, std::chrono::milliseconds limit);
    // Ends every wait for output at once; never blocks.
    void interruptWaits() EXCLUDES(mutex_);
    bool isRunning() const;
    // SIGTERM, a wait of at most `grace`, then SIGKILL; the child is always reaped.
    void terminate(std::chrono::milliseconds grace = kTerminateGrace);

private:
    void run(int stdinFd, int stdoutFd) EXCLUDES(mutex_);
    void readUntilEnd(int pid, int pidFd) EXCLUDES(mutex_);
    bool readChunk() EXCLUDES(mutex_);
    void reap(int pid) EXCLUDES(mutex_);
    void signal(int signalNumber) REQUIRES(mutex_);

    ChildImage image_;
    int programDescriptor_ = -1;
    OutputHandler outputHandler_;

    Mutex terminateMutex_; // one terminate at a time
    mutable Mutex mutex_;
    ConditionVariable changed_;
    std::string output_ GUARDED_BY(mutex_);
    bool launched_ GUARDED_BY(mutex_) = false;
    std::string launchError_ GUARDED_BY(mutex_);
    bool running_ GUARDED_BY(mutex_) = false;
    bool interrupted_ GUARDED_BY(mutex_) = false;
    int pidFd_ GUARDED_BY(mutex_) = -1;
    // Set before the reader thread starts, read by it, closed once it has
    // been joined.
    int stdoutFd_ = -1;
    int stdinFd_ = -1;
    std::thread reader_;
};
