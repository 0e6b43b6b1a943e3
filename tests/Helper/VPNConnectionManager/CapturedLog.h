/*
 * Collects the text of log lines through the capture sink of Log, which is installed on
 * construction and removed on destruction, so that a test can look for them afterwards.
 */
#pragma once

#include "Log.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

// The log lines written, from any thread, while it lives.
class CapturedLog {
public:
    CapturedLog() {
        Log::setCaptureSink([this](const std::string& line) {
            std::lock_guard guard(mutex_);
            lines_.push_back(line);
        });
    }
    ~CapturedLog() { Log::setCaptureSink({}); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard guard(mutex_);
        return lines_;
    }

    void clear() {
        std::lock_guard guard(mutex_);
        lines_.clear();
    }

    bool has(const std::string& line) const {
        // Searches a copy: lines() takes the mutex itself, and a std::mutex must not be locked
        // twice by one thread.
        const auto all = lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};
