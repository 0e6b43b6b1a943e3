#include "Platform/Process/ChildLaunch.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

char* const kEnvironment[] = {const_cast<char*>("PATH=/usr/sbin:/usr/bin:/sbin:/bin"),
                              const_cast<char*>("LANG=C.UTF-8"), nullptr};

// Only async-signal-safe calls from here on: the parent may have other threads.
[[noreturn]] void becomeChild(const ChildImage& image, int stdinFd, int stdoutFd, int statusFd,
                              pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) {
        ::_exit(127); // the parent ended before the signal was armed
    }
    int failure = 0;
    if ((stdinFd >= 0 && ::dup2(stdinFd, STDIN_FILENO) < 0) ||
        (stdoutFd >= 0 && ::dup2(stdoutFd, STDOUT_FILENO) < 0) ||
        ::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC) != 0 ||
        (image.workingDirectory() != nullptr && ::chdir(image.workingDirectory()) != 0)) {
        failure = errno;
    }
    if (failure == 0) {
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
            ::sigaction(signalNumber, &defaults, nullptr);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(image.program().c_str(), image.argv(), kEnvironment);
        failure = errno;
    }
    while (::write(statusFd, &failure, sizeof failure) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

// The child's start failure as it reported it, 0 once it has run its program.
int startFailure(int statusFd) {
    int failure = 0;
    ssize_t length;
    do {
        length = ::read(statusFd, &failure, sizeof failure);
    } while (length < 0 && errno == EINTR);
    return length == sizeof failure ? failure : 0;
}

} // namespace

ChildImage::ChildImage(std::string program, std::vector<std::string> arguments,
                       std::string workingDirectory)
    : program_(std::move(program)), arguments_(std::move(arguments)),
      workingDirectory_(std::move(workingDirectory)) {
    argv_.push_back(const_cast<char*>(program_.c_str()));
    for (const auto& argument : arguments_) {
        argv_.push_back(const_cast<char*>(argument.c_str()));
    }
    argv_.push_back(nullptr);
}

const char* ChildImage::workingDirectory() const {
    return workingDirectory_.empty() ? nullptr : workingDirectory_.c_str();
}

char* const* childEnvironment() {
    return kEnvironment;
}

pid_t launchChild(const ChildImage& image, int stdinFd, int stdoutFd, std::string& error) {
    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return -1;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        becomeChild(image, stdinFd, stdoutFd, status[1], parent);
    }
    const int forkError = errno;
    ::close(status[1]);
    if (pid < 0) {
        ::close(status[0]);
        error = std::string("fork: ") + std::strerror(forkError);
        return -1;
    }
    const int failure = startFailure(status[0]);
    ::close(status[0]);
    if (failure != 0) {
        ::waitpid(pid, nullptr, 0);
        error = image.program() + ": " + std::strerror(failure);
        return -1;
    }
    return pid;
}
