/*
 * Routes SIGTERM into a non-blocking pipe whose read end descriptor() hands out, -1 until install
 * has succeeded; later calls to install change nothing.
 */
#include "Platform/Xpc/XpcTerminationSignal.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};

void onTerminate(int) {
    // write may change errno, which the interrupted code could be about to read.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

bool XpcTerminationSignal::install(std::string& error) {
    if (pipeEnds[0] >= 0) {
        return true;
    }
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    // Writing to a closed socket then fails with EPIPE and does not end the process.
    signal(SIGPIPE, SIG_IGN);
    return true;
}

int XpcTerminationSignal::descriptor() {
    return pipeEnds[0];
}
