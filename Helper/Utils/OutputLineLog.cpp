/*
 * Gathers chunks of output in a buffer and logs each line once its newline arrives, the unfinished
 * tail staying buffered until the next chunk or destruction.
 */
#include "Helper/Utils/OutputLineLog.h"

#include "Platform/Log/Log.h"

void OutputLineLog::append(const std::string& chunk) {
    MutexLock lock(mutex_);
    pending_ += chunk;
    std::size_t start = 0;
    for (std::size_t end = pending_.find('\n'); end != std::string::npos;
         end = pending_.find('\n', start)) {
        logLine(pending_.substr(start, end - start));
        start = end + 1;
    }
    // After "ab\ncd", "ab" is logged, start is 3 and "cd" stays for the next chunk.
    pending_.erase(0, start);
}

OutputLineLog::~OutputLineLog() {
    MutexLock lock(mutex_);
    logLine(std::move(pending_));
}

std::size_t OutputLineLog::loggedLines() {
    MutexLock lock(mutex_);
    return logged_;
}

void OutputLineLog::logLine(std::string line) {
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (line.find_first_not_of(" \t") == std::string::npos) {
        return;
    }
    Log::notice("Output: %s", line.c_str());
    ++logged_;
}
