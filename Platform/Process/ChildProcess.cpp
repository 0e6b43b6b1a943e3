/*
 * Runs a program on pipes and collects its output on a reader thread. launch() creates the thread
 * and waits until run() reports whether the child started; the reader then polls the output pipe
 * and a pidfd until the child ends, and reaps it. The states that waiting callers look at are
 * guarded by mutex_, and changed_ is notified whenever one of them changes. terminate() ends the
 * child, joins the reader and only then closes the descriptors; the destructor calls it too.
 */
#include "Platform/Process/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

// glibc 2.36 declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

namespace {

constexpr size_t kChunkSize = 4096;

// Resetting to -1 makes a second call harmless, so the cleanup paths need not know what is still
// open.
void closeIfOpen(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace

ChildProcess::ChildProcess(std::string program, std::vector<std::string> arguments,
                           std::string workingDirectory)
    : image_(std::move(program), std::move(arguments), std::move(workingDirectory)) {}

// The program descriptor is closed last, once the reader, which starts the child from it, has been
// joined.
ChildProcess::~ChildProcess() {
    terminate();
    closeIfOpen(programDescriptor_);
}

void ChildProcess::runDescriptor(int descriptor) {
    closeIfOpen(programDescriptor_);
    programDescriptor_ = descriptor;
    image_.runDescriptor(descriptor);
}

void ChildProcess::setOutputHandler(OutputHandler handler) {
    outputHandler_ = std::move(handler);
}

bool ChildProcess::launch(std::string& error) {
    // The thread stays joinable after the child has ended by itself, so a new launch is refused
    // until terminate() has joined it.
    if (reader_.joinable()) {
        error = image_.program() + ": already launched";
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
    // Held while the thread is created: run() can report only after the wait below releases the
    // mutex.
    MutexLock guard(mutex_);
    stdoutFd_ = stdoutPipe[0];
    stdinFd_ = stdinPipe[1];
    launched_ = false;
    launchError_.clear();
    try {
        reader_ = std::thread(&ChildProcess::run, this, stdinPipe[0], stdoutPipe[1]);
    } catch (const std::system_error& failure) {
        // The child is started by the reader, so none was.
        error = std::string("reader thread: ") + failure.what();
        ::close(stdinPipe[0]);
        ::close(stdoutPipe[1]);
        closeIfOpen(stdoutFd_);
        closeIfOpen(stdinFd_);
        return false;
    }
    changed_.wait(guard, [this]() REQUIRES(mutex_) { return launched_; });
    if (launchError_.empty()) {
        return true;
    }
    error = launchError_;
    guard.unlock();
    reader_.join();
    closeIfOpen(stdoutFd_);
    closeIfOpen(stdinFd_);
    return false;
}

void ChildProcess::run(int stdinFd, int stdoutFd) {
    std::string error;
    // Started on this thread because the parent-death signal follows the thread that forked. Our
    // copies of the child's pipe ends are closed right after, or the output would never reach end
    // of file.
    const pid_t pid = launchChild(image_, {.input = stdinFd, .output = stdoutFd}, error);
    ::close(stdinFd);
    ::close(stdoutFd);
    // The pid stays ours until it is reaped, so the descriptor names this very child.
    const int pidFd = pid < 0 ? -1 : ::pidfd_open(pid, 0);
    // Without a pidfd the child could be neither watched nor signalled, so it is killed and reaped
    // and the launch counts as failed.
    if (pid >= 0 && pidFd < 0) {
        error = std::string("pidfd_open: ") + std::strerror(errno);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    {
        MutexLock guard(mutex_);
        launched_ = true;
        if (pidFd < 0) {
            launchError_ = error;
        } else {
            pidFd_ = pidFd;
            running_ = true;
        }
        changed_.notifyAll();
    }
    if (pidFd >= 0) {
        readUntilEnd(pid, pidFd);
    }
}

// Waits on output and child together, since either can end first: a child may close its stdout and
// run on, or end while a descendant keeps the pipe open.
void ChildProcess::readUntilEnd(int pid, int pidFd) {
    pollfd watched[2] = {{stdoutFd_, POLLIN, 0}, {pidFd, POLLIN, 0}};
    while (true) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (watched[0].revents != 0 && !readChunk()) {
            // poll() skips negative descriptors, so the ended pipe no longer wakes the loop.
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
        // With O_NONBLOCK an empty pipe makes read() fail instead of wait, and readChunk() then
        // returns false.
        while (readChunk()) {
        }
    }
    reap(pid);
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
        MutexLock guard(mutex_);
        output_ += chunk;
        changed_.notifyAll();
    }
    // Called with the mutex released, so the handler can use output() or isRunning() without
    // deadlock.
    if (outputHandler_) {
        outputHandler_(chunk);
    }
    return true;
}

// Called after the last read, so whoever sees running_ turn false also finds the complete output.
void ChildProcess::reap(int pid) {
    ::waitpid(pid, nullptr, 0);
    MutexLock guard(mutex_);
    running_ = false;
    changed_.notifyAll();
}

std::string ChildProcess::output() const {
    MutexLock guard(mutex_);
    return output_;
}

ChildProcess::Outcome ChildProcess::waitForOutput(const std::string& needle,
                                                  std::chrono::milliseconds limit) {
    MutexLock guard(mutex_);
    // The needle is searched in everything collected so far, so text that came before the call or
    // was split over two chunks is found as well.
    const bool settled = changed_.waitFor(guard, limit, [&]() REQUIRES(mutex_) {
        return interrupted_ || !running_ || output_.find(needle) != std::string::npos;
    });
    if (interrupted_) {
        return Outcome::Interrupted;
    }
    if (!settled) {
        return Outcome::TimedOut;
    }
    return running_ ? Outcome::Found : Outcome::Exited;
}

void ChildProcess::interruptWaits() {
    MutexLock guard(mutex_);
    interrupted_ = true;
    changed_.notifyAll();
}

bool ChildProcess::isRunning() const {
    MutexLock guard(mutex_);
    return running_;
}

void ChildProcess::terminate(std::chrono::milliseconds grace) {
    // A second caller waits here until the first is done, then finds the reader joined and
    // returns.
    MutexLock terminating(terminateMutex_);
    if (!reader_.joinable()) {
        return;
    }
    {
        MutexLock guard(mutex_);
        const auto ended = [this]() REQUIRES(mutex_) {
            return !running_;
        };
        if (running_) {
            signal(SIGTERM);
            // Waiting releases mutex_, which the reader needs to store the last output and to
            // clear running_ in reap().
            if (!changed_.waitFor(guard, grace, ended)) {
                signal(SIGKILL);
                changed_.wait(guard, ended);
            }
        }
    }
    // Joined outside the block above, with mutex_ free. The reader uses stdoutFd_ without a lock,
    // so it may be closed only after this.
    reader_.join();
    closeIfOpen(stdoutFd_);
    closeIfOpen(stdinFd_);
    MutexLock guard(mutex_);
    closeIfOpen(pidFd_);
}

void ChildProcess::signal(int signalNumber) {
    // Safe after the child has ended: the descriptor never names another process.
    ::pidfd_send_signal(pidFd_, signalNumber, nullptr, 0);
}
