#pragma once

#include <map>
#include <string>
#include <vector>

// A program run to its end by a test: no shell, our environment plus
// `environment`, standard input on /dev/null.
struct CommandRun {
    // The wait status's exit code, or -1 when it did not exit normally.
    int exitCode = -1;
    std::string output;
    std::string errorOutput;

    bool succeeded() const { return exitCode == 0; }
};

CommandRun runCommand(const std::vector<std::string>& words,
                      const std::map<std::string, std::string>& environment = {});
