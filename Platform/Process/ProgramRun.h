#pragma once

#include "Platform/Process/ChildLaunch.h"

#include <string>

// How a program run to its end finished.
struct ProgramRun {
    // Empty when the program ran.
    std::string startError;
    bool exited = false;
    // Valid when it exited.
    int exitCode = 0;
    // Valid when it was killed by a signal.
    int signal = 0;
    // What it wrote to its standard error, when that was collected.
    std::string errorOutput;

    bool succeeded() const { return startError.empty() && exited && exitCode == 0; }
    // "<program> exited with status 3", "<program> was killed by signal 9 (Killed)", ...
    std::string describe(const std::string& program) const;
};

// Runs the image to its end with our standard input and output; its standard
// error is collected when `collectErrorOutput`, ours otherwise.
ProgramRun runAndWait(const ChildImage& image, bool collectErrorOutput);

// Starts the image detached (its own session, standard input on /dev/null,
// output and errors to `output` or else /dev/null, nobody's child once
// started) and answers its pid, or -1 with `error` set.
pid_t startDetached(const ChildImage& image, std::string& error, int output = -1);
