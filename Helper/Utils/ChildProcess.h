#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One program run as a child of the helper. It gets an argument list (no
// shell), a fixed minimal environment, stdin and stdout on pipes, the helper's
// stderr, and no other descriptor. Its output is collected on a reader thread.
class ChildProcess {
public:
    using OutputHandler = std::function<void(const std::string& chunk)>;
    enum class Outcome { Found, Exited };

    ChildProcess(std::string program, std::vector<std::string> arguments,
                 std::string workingDirectory);
    // Terminates a running child.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool launch(std::string& error);
    // Set before launch; called on the reader thread for every chunk read. It
    // must not call terminate(), which waits for that thread.
    void setOutputHandler(OutputHandler handler);
    // Everything collected so far.
    std::string output() const;
    // Blocks until the collected output contains `needle` (Found) or the child
    // has ended and its output has been read (Exited, even when the needle came
    // with the last output).
    Outcome waitForOutput(const std::string& needle);
    bool isRunning() const;
    // SIGTERM, a bounded wait, then SIGKILL; the child is always reaped.
    void terminate();

private:
    void readUntilEnd();
    bool readChunk();
    void reap();
    void signal(int signalNumber);

    const std::string program_;
    const std::vector<std::string> arguments_;
    const std::string workingDirectory_;
    OutputHandler outputHandler_;

    std::mutex terminateMutex_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;
    bool running_ = false;
    int pid_ = -1;
    int pidFd_ = -1;
    int stdoutFd_ = -1;
    int stdinFd_ = -1;
    std::thread reader_;
};
