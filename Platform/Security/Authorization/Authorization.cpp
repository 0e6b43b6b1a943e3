#include "Platform/Security/Authorization/Authorization.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// pkexec's statuses for a dismissed prompt and for refused or failed authorization.
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorized = 127;
constexpr char kPkexec[] = "/usr/bin/pkexec";

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return text;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
}

AuthorizedRun spawnAndWait(const std::vector<std::string>& arguments) {
    AuthorizedRun run;
    std::vector<std::string> words = arguments;
    std::vector<char*> argv;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0) {
        run.exitStatus = -1;
        run.errorOutput = std::strerror(errno);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(errorPipe[1]);
    if (spawned != 0) {
        close(errorPipe[0]);
        run.exitStatus = -1;
        run.errorOutput = words.front() + ": " + std::strerror(spawned);
        return run;
    }
    run.errorOutput = readAll(errorPipe[0]);
    close(errorPipe[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace

AuthorizedRun runWithAdministratorRights(const std::vector<std::string>& command) {
    return geteuid() == 0 ? spawnAndWait(command) : runThroughElevator(kPkexec, command);
}

AuthorizedRun runThroughElevator(const std::string& elevator,
                                 const std::vector<std::string>& command) {
    std::vector<std::string> arguments = command;
    arguments.insert(arguments.begin(), elevator);
    AuthorizedRun outcome = spawnAndWait(arguments);
    if (outcome.exitStatus == kPkexecDismissed || outcome.exitStatus == kPkexecNotAuthorized) {
        outcome.authorizationStatus = outcome.exitStatus;
    }
    return outcome;
}
