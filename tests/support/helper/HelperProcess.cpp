/*
 * Runs a helper as a child process and collects what it writes to stderr. start() forks with a
 * pipe as the child's stderr, and a reader thread splits the bytes into lines_, which the waiting
 * and counting methods search under mutex_. The lines stay across restarts, so a caller takes
 * lineCount() before an action and searches from that mark. stop() and kill() reap the child and
 * join the reader, which has to happen before the next start().
 */
#include "tests/support/helper/HelperProcess.h"

#include "ChannelSettings.h"
#include "tests/support/files/HomeVariables.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr auto kLineWaitBound = std::chrono::seconds(30);
// start() takes this log line as the sign that the helper is ready, so the text must match what
// the helper logs.
constexpr char kListeningLine[] = "Configuring connection event handler for helper";

// Copies the test's own environment except the overridden names, so each of those appears once,
// with its new value. LISTEN_PID and LISTEN_FDS are systemd's socket activation variables and
// describe descriptors handed to the test, not to this child.
std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& overrides) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (overrides.count(name) == 0 && name != "LISTEN_PID" && name != "LISTEN_FDS") {
            entries.push_back(text);
        }
    }
    for (const auto& [name, value] : overrides) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

} // namespace

HelperProcess::HelperProcess() : HelperProcess(KAVRIN_HELPER_EXECUTABLE) {}

HelperProcess::HelperProcess(std::string executable, const std::filesystem::path& parent)
    : executable_(std::move(executable)), root_(parent) {
    socketDirectory_ = (root_ / "run").string();
    homeDirectory_ = (root_ / "home").string();
    mkdir(socketDirectory_.c_str(), 0755);
    mkdir(homeDirectory_.c_str(), 0700);
    environment_["KAVRIN_SOCKET_DIR"] = socketDirectory_;
    for (const auto& [name, value] : homeVariables(homeDirectory_)) {
        environment_[name] = value;
    }
    environment_.insert_or_assign("KAVRIN_LOG_STDERR", std::string("1"));
}

HelperProcess::~HelperProcess() {
    if (isRunning()) {
        kill();
    }
}

void HelperProcess::setEnvironment(const std::string& name, const std::string& value) {
    environment_[name] = value;
}

std::string HelperProcess::socketPath() const {
    return socketDirectory_ + "/" + kXPCServiceIdentifier;
}

bool HelperProcess::start() {
    int pipeEnds[2];
    if (isRunning() || pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return false;
    }
    // The strings and pointer arrays are built before the fork, because the child of a threaded
    // process should allocate nothing before execve. envp points into these strings, so they must
    // live until then.
    const std::vector<std::string> environment = childEnvironment(environment_);
    std::vector<char*> envp;
    for (const auto& entry : environment) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (const auto& word : commandPrefix_) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(const_cast<char*>(executable_.c_str()));
    argv.push_back(nullptr);
    // Marks where this run's lines begin. After an earlier run that left 40 lines the search
    // starts at index 40 and cannot match that run's listening line.
    const std::size_t firstLine = lineCount();
    pid_ = fork();
    if (pid_ == 0) {
        // The copy made by dup2 lacks the close-on-exec flag, so stderr survives execve while the
        // pipe's original ends close.
        dup2(pipeEnds[1], STDERR_FILENO);
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // As long as the parent held the write end, the reader would never see end of file.
    close(pipeEnds[1]);
    if (pid_ < 0) {
        close(pipeEnds[0]);
        return false;
    }
    {
        // Cleared before the reader exists; a value left true by an earlier run would make
        // waitForLine() give up at once.
        std::lock_guard lock(mutex_);
        readerDone_ = false;
    }
    reader_ = std::thread([this, descriptor = pipeEnds[0]] { readLines(descriptor); });
    return waitForLine(kListeningLine, firstLine);
}

int HelperProcess::stop() {
    return waitForEnd(SIGTERM);
}

int HelperProcess::kill() {
    return waitForEnd(SIGKILL);
}

// Answers -1 when there is nothing to end. A helper that ended by itself still counts as running
// until it is reaped here, so stop() then answers the status it ended with.
int HelperProcess::waitForEnd(int signal) {
    if (!isRunning()) {
        return -1;
    }
    ::kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // Joining after the reap lets the reader drain the pipe, so the last log lines are in lines_
    // on return. The reader finishes once every process holding the write end has closed it.
    if (reader_.joinable()) {
        reader_.join();
    }
    return status;
}

void HelperProcess::readLines(int descriptor) {
    std::string pending;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(descriptor, buffer, sizeof buffer)) != 0) {
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        std::size_t end = 0;
        std::lock_guard lock(mutex_);
        // A read can end in the middle of a line: from "ab\ncd" the part "ab" is stored and "cd"
        // waits in pending for the next read.
        while ((end = pending.find('\n')) != std::string::npos) {
            lines_.push_back(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
        changed_.notify_all();
    }
    close(descriptor);
    std::lock_guard lock(mutex_);
    readerDone_ = true;
    changed_.notify_all();
}

bool HelperProcess::waitForLine(const std::string& needle, std::size_t fromLine) {
    return waitForLines(needle, 1, fromLine);
}

bool HelperProcess::waitForLines(const std::string& needle, std::size_t count,
                                 std::size_t fromLine) {
    std::unique_lock lock(mutex_);
    const auto found = [&] {
        // The clamp keeps the start within the vector when fromLine lies beyond the lines
        // collected so far.
        return std::count_if(lines_.begin() + std::min(fromLine, lines_.size()), lines_.end(),
                             [&](const std::string& line) {
                                 return line.find(needle) != std::string::npos;
                             }) >= static_cast<std::ptrdiff_t>(count);
    };
    // Ends on a match, on the reader's end or at the bound. The search then runs once more to give
    // the answer, so a line that came just before the helper ended still counts.
    changed_.wait_for(lock, kLineWaitBound, [&] { return found() || readerDone_; });
    return found();
}

std::size_t HelperProcess::lineCount() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
}

std::size_t HelperProcess::countLines(const std::string& needle, std::size_t fromLine) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(
        lines_.begin() + std::min(fromLine, lines_.size()), lines_.end(),
        [&](const std::string& line) { return line.find(needle) != std::string::npos; }));
}

std::vector<std::string> HelperProcess::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}
