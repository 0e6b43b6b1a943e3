#pragma once

#include <string>
#include <vector>

// The authorization status of a prompt the user dismissed (pkexec's).
inline constexpr int kAuthorizationDismissed = 126;

// The outcome of running a program with administrator rights.
struct AuthorizedRun {
    // Non-zero when the rights were not granted (the prompt was dismissed or
    // the password refused): the program did not run.
    int authorizationStatus = 0;
    int exitStatus = 0;
    std::string errorOutput;
};

// Runs `command` (absolute program path first) as root: directly when this
// process is root already, otherwise through pkexec, where polkit asks for an
// administrator's password. The program, run directly, keeps the variables of
// this process's environment named in `passedOn`; pkexec clears them.
AuthorizedRun runWithAdministratorRights(const std::vector<std::string>& command,
                                         const std::vector<std::string>& passedOn);

// Runs `command` through `elevator`, a program with pkexec's conventions
// (status 126: the prompt was dismissed; 127: not authorized).
AuthorizedRun runThroughElevator(const std::string& elevator,
                                 const std::vector<std::string>& command,
                                 const std::vector<std::string>& passedOn);
