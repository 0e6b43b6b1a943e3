/*
 * Runs a prepared image either to its end or detached. runAndWait() goes through launchChild() and
 * turns the wait status into a ProgramRun. startDetached() forks twice and learns the outcome
 * through two pipes: one carries the program's pid, the other an errno value if the start failed.
 */
#include "Platform/Process/ProgramRun.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Returns at end of file, so it waits until every holder of the write end has closed it, or at a
// read error with what it has so far.
std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return text;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
}

// True only for a complete value; end of file gives false, which startDetached() takes as success
// on the status pipe.
template <typename Value> bool readValue(int fd, Value& value) {
    ssize_t got;
    do {
        got = ::read(fd, &value, sizeof value);
    } while (got < 0 && errno == EINTR);
    return got == sizeof value;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

} // namespace

std::string ProgramRun::describe(const std::string& program) const {
    if (!startError.empty()) {
        return startError;
    }
    if (exited) {
        return program + " exited with status " + std::to_string(exitCode);
    }
    return program + " was killed by signal " + std::to_string(signal) + " (" +
           ::strsignal(signal) + ")";
}

ProgramRun runAndWait(const ChildImage& image, bool collectErrorOutput) {
    ProgramRun run;
    int errorPipe[2] = {-1, -1};
    if (collectErrorOutput && ::pipe2(errorPipe, O_CLOEXEC) != 0) {
        run.startError = std::string("pipe: ") + std::strerror(errno);
        return run;
    }
    // Without collection errorPipe[1] is still -1, which leaves the child our standard error.
    const pid_t pid = launchChild(image, {.errorOutput = errorPipe[1]}, run.startError);
    if (collectErrorOutput) {
        ::close(errorPipe[1]);
        if (pid > 0) {
            // Read before waiting for the end: a child that fills the pipe would block in write
            // and never exit.
            run.errorOutput = readAll(errorPipe[0]);
        }
        ::close(errorPipe[0]);
    }
    if (pid < 0) {
        return run;
    }
    const int status = waitFor(pid);
    run.exited = WIFEXITED(status);
    // Exit status 3 gives exited true, exitCode 3, signal 0; a SIGKILL gives exited false,
    // exitCode 0, signal 9. The 0 therefore means success only together with exited.
    run.exitCode = run.exited ? WEXITSTATUS(status) : 0;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return run;
}

pid_t startDetached(const ChildImage& image, std::string& error, int output) {
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    int pidPipe[2];
    int status[2];
    if (null < 0 || ::pipe2(pidPipe, O_CLOEXEC) != 0) {
        error = std::string("start: ") + std::strerror(errno);
        if (null >= 0) {
            ::close(null);
        }
        return -1;
    }
    if (::pipe2(status, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        ::close(null);
        ::close(pidPipe[0]);
        ::close(pidPipe[1]);
        return -1;
    }
    const int sink = output >= 0 ? output : null;
    const ChildSetup setup{.input = null, .output = sink, .errorOutput = sink, .detached = true};
    // Fork twice so the program is nobody's child and never a zombie of ours.
    const pid_t intermediate = ::fork();
    if (intermediate == 0) {
        const pid_t program = ::fork();
        if (program == 0) {
            becomeChild(image, setup, status[1], 0);
        }
        // The intermediate process passes on the pid and ends at once, which leaves the program to
        // be adopted.
        const bool written = ::write(pidPipe[1], &program, sizeof program) == sizeof program;
        ::_exit(program > 0 && written ? 0 : 1);
    }
    ::close(null);
    ::close(pidPipe[1]);
    ::close(status[1]);
    // Our write ends are closed by now, so the reads below end even if a child dies without
    // writing.
    pid_t program = -1;
    int failure = 0;
    const bool started = intermediate > 0 && readValue(pidPipe[0], program) && program > 0;
    // An unreadable status pipe means the exec closed it and the program runs. If the program is
    // missing, the read yields ENOENT, ran is false and the error names it.
    const bool ran = started && !readValue(status[0], failure);
    ::close(pidPipe[0]);
    ::close(status[0]);
    if (intermediate > 0) {
        // Reaps the intermediate process, our only direct child here; it never waits for the
        // program.
        waitFor(intermediate);
    }
    if (!ran) {
        error = started ? image.program() + ": " + std::strerror(failure)
                        : "could not start " + image.program();
        return -1;
    }
    return program;
}
