/*
 * Starts programs with fork and exec and reports a failed start to the caller as an error text.
 * ChildImage builds the argument and environment arrays beforehand, launchChild() forks, and
 * becomeChild() sets up the streams, descriptors, folder and signals before it runs the program.
 * The two sides share a close-on-exec pipe: an errno value in it means failure, and end of file
 * means that the program is running.
 */
#include "Platform/Process/ChildLaunch.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kFixedPath = "/usr/sbin:/usr/bin:/sbin:/bin";

// A negative fd leaves the target stream as inherited and counts as success.
bool moveTo(int fd, int target) {
    return fd < 0 || ::dup2(fd, target) >= 0;
}

// The child's start failure as it reported it, 0 once it has run its program.
int startFailure(int statusFd) {
    int failure = 0;
    ssize_t length;
    do {
        length = ::read(statusFd, &failure, sizeof failure);
    } while (length < 0 && errno == EINTR);
    // A successful exec closes the child's end, so the read returns 0 bytes and the result is 0. A
    // missing program sends ENOENT, a whole int, which is returned as it is.
    return length == sizeof failure ? failure : 0;
}

// A script run from a close-on-exec descriptor cannot be opened again by its
// interpreter (ENOENT); only then is the descriptor left open for it.
void execImage(const ChildImage& image) {
    const int fd = image.programDescriptor();
    if (fd < 0) {
        ::execve(image.program().c_str(), image.argv(), image.envp());
        return;
    }
    ::execveat(fd, "", image.argv(), image.envp(), AT_EMPTY_PATH);
    if (errno == ENOENT && ::fcntl(fd, F_SETFD, 0) == 0) {
        ::execveat(fd, "", image.argv(), image.envp(), AT_EMPTY_PATH);
    }
}

} // namespace

ChildImage::ChildImage(std::string program, std::vector<std::string> arguments,
                       std::string workingDirectory, std::vector<std::string> environment)
    : program_(std::move(program)), arguments_(std::move(arguments)),
      workingDirectory_(std::move(workingDirectory)), environment_(std::move(environment)) {
    // The arrays point into the const string members, so they stay valid as long as the image,
    // which cannot be copied. Program "/bin/ls" with argument "-l" gives "/bin/ls", "-l", null.
    argv_.push_back(const_cast<char*>(program_.c_str()));
    for (const auto& argument : arguments_) {
        argv_.push_back(const_cast<char*>(argument.c_str()));
    }
    argv_.push_back(nullptr);
    // Static, because envp_ keeps pointers to these strings after the constructor returns.
    static const std::string fixed[] = {std::string("PATH=") + kFixedPath, "LANG=C.UTF-8"};
    for (const auto& entry : fixed) {
        envp_.push_back(const_cast<char*>(entry.c_str()));
    }
    for (const auto& entry : environment_) {
        envp_.push_back(const_cast<char*>(entry.c_str()));
    }
    envp_.push_back(nullptr);
}

const char* ChildImage::workingDirectory() const {
    return workingDirectory_.empty() ? nullptr : workingDirectory_.c_str();
}

std::vector<std::string> passedOnEntries(const std::vector<std::string>& names) {
    std::vector<std::string> entries;
    for (const std::string& name : names) {
        // A variable that is set but empty is still passed on, as "NAME="; an unset one is left
        // out.
        if (const char* value = std::getenv(name.c_str())) {
            entries.push_back(name + "=" + value);
        }
    }
    return entries;
}

std::string programOnFixedPath(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return name;
    }
    const std::string folders = kFixedPath;
    for (size_t start = 0; start <= folders.size();) {
        // The last folder has no colon after it, so find() gives npos and min() cuts it to the
        // length, 29. start then becomes 30 and the loop ends.
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

// For a detached child `parent` is not looked at, so a caller may pass any value.
void becomeChild(const ChildImage& image, const ChildSetup& setup, int statusFd, pid_t parent) {
    if (setup.detached) {
        ::setsid();
    } else {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) {
            ::_exit(127); // the parent ended before the signal was armed
        }
    }
    int failure = 0;
    // The first step that fails stops the chain, so errno is still its own. Descriptors from 3 up
    // are marked close-on-exec instead of being closed here: statusFd must stay writable to report
    // a failed exec.
    if (!moveTo(setup.input, STDIN_FILENO) || !moveTo(setup.output, STDOUT_FILENO) ||
        !moveTo(setup.errorOutput, STDERR_FILENO) ||
        ::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC) != 0 ||
        (image.workingDirectory() != nullptr && ::chdir(image.workingDirectory()) != 0)) {
        failure = errno;
    }
    if (failure == 0) {
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        // Ignored signals and the signal mask survive exec, so both are reset. SIGKILL and SIGSTOP
        // refuse the change, which does no harm as they always have their default action.
        for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
            ::sigaction(signalNumber, &defaults, nullptr);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        execImage(image);
        failure = errno;
    }
    while (::write(statusFd, &failure, sizeof failure) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

pid_t launchChild(const ChildImage& image, const ChildSetup& setup, std::string& error) {
    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return -1;
    }
    // Taken before the fork, so the child can tell whether it has been handed to another parent
    // since.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        becomeChild(image, setup, status[1], parent);
    }
    // Saved because close() may change errno. Our write end has to be closed before startFailure()
    // reads, or the end of file would never come.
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
