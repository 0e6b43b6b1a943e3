#pragma once

#include "Platform/Threading/Mutex.h"

#include <cstddef>
#include <string>

// Logs a child's output as "Output: <line>", one whole line per log line
// however the pipe cuts it into chunks, and no empty ones.
class OutputLineLog {
public:
    OutputLineLog() = default;
    // Logs a last line that came without its newline: by now the output has
    // ended, while before, the rest of the line could still be on its way.
    ~OutputLineLog();
    OutputLineLog(const OutputLineLog&) = delete;
    OutputLineLog& operator=(const OutputLineLog&) = delete;

    // On the reader's thread, for every chunk read.
    void append(const std::string& chunk) EXCLUDES(mutex_);
    std::size_t loggedLines() EXCLUDES(mutex_);

private:
    void logLine(std::string line) REQUIRES(mutex_);

    Mutex mutex_;
    std::string pending_ GUARDED_BY(mutex_);
    std::size_t logged_ GUARDED_BY(mutex_) = 0;
};
