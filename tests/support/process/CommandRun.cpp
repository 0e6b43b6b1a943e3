/*
 * Runs a program in a forked child and collects its two output streams through pipes. The parent
 * reads both pipes to their ends before it waits for the child, because a child blocked on a full
 * pipe would never exit. When a pipe or the fork fails, the result keeps its exit code of -1.
 */
#include "tests/support/process/CommandRun.h"
#include "tests/support/process/ExecWords.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads both pipes to their ends without letting either fill up.
void drain(int output, int errorOutput, CommandRun& run) {
    pollfd ends[2] = {{output, POLLIN, 0}, {errorOutput, POLLIN, 0}};
    std::string* texts[2] = {&run.output, &run.errorOutput};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        if (poll(ends, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // A closed writer also sets revents, so read is called then too and returns 0 for the end.
        for (int i = 0; i < 2; ++i) {
            if (ends[i].fd < 0 || ends[i].revents == 0) {
                continue;
            }
            const ssize_t got = read(ends[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                // poll ignores entries with a negative descriptor, so the finished stream drops
                // out while the other is still read.
                ends[i].fd = -1;
                --open;
            }
        }
    }
}

} // namespace

CommandRun runCommand(const std::vector<std::string>& words,
                      const std::map<std::string, std::string>& environment) {
    CommandRun run;
    int output[2];
    int errorOutput[2];
    if (words.empty() || pipe2(output, O_CLOEXEC) != 0) {
        return run;
    }
    if (pipe2(errorOutput, O_CLOEXEC) != 0) {
        close(output[0]);
        close(output[1]);
        return run;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [name, value] : environment) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        const int nothing = open("/dev/null", O_RDONLY);
        // dup2 clears close-on-exec on the copies, so only the three standard streams survive the
        // exec, not the pipe descriptors.
        dup2(nothing, STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        dup2(errorOutput[1], STDERR_FILENO);
        execWords(words, true);
    }
    // The parent's write ends must go first, or drain would never see an end of file.
    close(output[1]);
    close(errorOutput[1]);
    if (pid > 0) {
        drain(output[0], errorOutput[0], run);
    }
    close(output[0]);
    close(errorOutput[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    return run;
}
