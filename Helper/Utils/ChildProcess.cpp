#include "Helper/Utils/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// glibc 2.36 declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

namespace {

// How long a child may take to end after SIGTERM before it is killed.
constexpr auto kTerminateGrace = std::chrono::seconds(10);
constexpr auto kWakeUpGuard = std::chrono::milliseconds(100);
constexpr size_t kChunkSize = 4096;

// The whole environment a child gets: nothing of the helper's leaks through.
char* const kEnvironment[] = {const_cast<char*>("PATH=/usr/sbin:/usr/bin:/sbin:/bin"),
                              const_cast<char*>("LANG=C.UTF-8"), nullptr};

void closeIfOpen(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Spawn settings: stdin and stdout from the pipes, stderr kept, every other
// descriptor closed, signals back to their defaults and unblocked.
class SpawnSettings {
public:
    SpawnSettings(int stdinFd, int stdoutFd, const std::string& workingDirectory) {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        if (!workingDirectory.empty()) {
            posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
        }
        posix_spawnattr_init(&attributes);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        sigfillset(&signals);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSettings() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

} // namespace

ChildProcess::ChildProcess(std::string program, std::vector<std::string> arguments,
                           std::string workingDirectory)
    : program_(std::move(program)), arguments_(std::move(arguments)),
      workingDirectory_(std::move(workingDirectory)) {}

ChildProcess::~ChildProcess() {
    terminate();
}

void ChildProcess::setOutputHandler(OutputHandler handler) {
    outputHandler_ = std::move(handler);
}

bool ChildProcess::launch(std::string& error) {
    if (reader_.joinable()) {
        error = program_ + ": already launched";
        return false;
    }
    int stdoutPipe[2];
    int stdinPipe[2];
    if (::pipe2(stdoutPipe, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    if (::pipe2(stdinPipe, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        ::close(stdoutPipe[0]);
        ::close(stdoutPipe[1]);
        return false;
    }
    std::vector<char*> argv{const_cast<char*>(program_.c_str())};
    for (const auto& argument : arguments_) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    pid_t pid = -1;
    int result;
    {
        SpawnSettings settings(stdinPipe[0], stdoutPipe[1], workingDirectory_);
        result = ::posix_spawn(&pid, program_.c_str(), &settings.actions, &settings.attributes,
                               argv.data(), kEnvironment);
    }
    ::close(stdinPipe[0]);
    ::close(stdoutPipe[1]);
    if (result != 0) {
        error = program_ + ": " + std::strerror(result);
        ::close(stdinPipe[1]);
        ::close(stdoutPipe[0]);
        return false;
    }
    // The pid stays ours until it is reaped, so the descriptor names this very child.
    const int pidFd = ::pidfd_open(pid, 0);
    if (pidFd < 0) {
        error = std::string("pidfd_open: ") + std::strerror(errno);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(stdinPipe[1]);
        ::close(stdoutPipe[0]);
        return false;
    }
    std::lock_guard guard(mutex_);
    pid_ = pid;
    pidFd_ = pidFd;
    stdoutFd_ = stdoutPipe[0];
    stdinFd_ = stdinPipe[1];
    running_ = true;
    reader_ = std::thread(&ChildProcess::readUntilEnd, this);
    return true;
}

void ChildProcess::readUntilEnd() {
    pollfd watched[2] = {{stdoutFd_, POLLIN, 0}, {pidFd_, POLLIN, 0}};
    while (true) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (watched[0].revents != 0 && !readChunk()) {
            watched[0].fd = -1; // end of output; the child may still run
        }
        if (watched[1].revents != 0) {
            break;
        }
    }
    // The child has ended, so all it wrote is in the pipe; a descendant that
    // kept the pipe open must not hold us here.
    if (watched[0].fd >= 0) {
        ::fcntl(stdoutFd_, F_SETFL, O_NONBLOCK);
        while (readChunk()) {
        }
    }
    reap();
}

bool ChildProcess::readChunk() {
    char buffer[kChunkSize];
    ssize_t length;
    do {
        length = ::read(stdoutFd_, buffer, sizeof buffer);
    } while (length < 0 && errno == EINTR);
    if (length <= 0) {
        return false;
    }
    const std::string chunk(buffer, static_cast<size_t>(length));
    {
        std::lock_guard guard(mutex_);
        output_ += chunk;
    }
    changed_.notify_all();
    if (outputHandler_) {
        outputHandler_(chunk);
    }
    return true;
}

void ChildProcess::reap() {
    ::waitpid(pid_, nullptr, 0);
    std::lock_guard guard(mutex_);
    running_ = false;
    changed_.notify_all();
}

std::string ChildProcess::output() const {
    std::lock_guard guard(mutex_);
    return output_;
}

ChildProcess::Outcome ChildProcess::waitForOutput(const std::string& needle) {
    std::unique_lock guard(mutex_);
    const auto settled = [&] {
        return !running_ || output_.find(needle) != std::string::npos;
    };
    // Look again now and then: a wake-up lost by the C library's condition
    // variable (seen once under load) must not hold a Connect for ever.
    while (!changed_.wait_for(guard, kWakeUpGuard, settled)) {
    }
    return running_ ? Outcome::Found : Outcome::Exited;
}

bool ChildProcess::isRunning() const {
    std::lock_guard guard(mutex_);
    return running_;
}

void ChildProcess::terminate() {
    std::lock_guard terminating(terminateMutex_);
    if (!reader_.joinable()) {
        return;
    }
    {
        std::unique_lock guard(mutex_);
        if (running_) {
            signal(SIGTERM);
            if (!changed_.wait_for(guard, kTerminateGrace, [this] { return !running_; })) {
                signal(SIGKILL);
                changed_.wait(guard, [this] { return !running_; });
            }
        }
    }
    reader_.join();
    closeIfOpen(stdoutFd_);
    closeIfOpen(stdinFd_);
    closeIfOpen(pidFd_);
}

void ChildProcess::signal(int signalNumber) {
    // Safe after the child has ended: the descriptor never names another process.
    ::pidfd_send_signal(pidFd_, signalNumber, nullptr, 0);
}
