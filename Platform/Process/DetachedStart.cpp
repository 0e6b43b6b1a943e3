/*
 * Spawns a program in a new session through posix_spawn, handing it this process's whole
 * environment.
 */
#include "Platform/Process/DetachedStart.h"

#include <spawn.h>
#include <unistd.h>

extern char** environ;

bool startDetached(const std::string& program, const std::vector<std::string>& arguments) {
    // The argument vector is ready before the child exists.
    std::vector<char*> argv;
    // The path doubles as argv[0]. The pointers borrow from the parameters, which outlive the
    // call.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        return false;
    }
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    const int status =
        posix_spawn(&child, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number itself, so errno is not consulted.
    return status == 0;
}
