/*
 * Registers a lambda as Log's capture sink for the object's lifetime and gathers lines under a
 * mutex; the searches work on a copy taken through lines().
 */
#pragma once

#include "Log.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

// Collects the log lines written while it lives; lines may come from any thread.
class LogCapture {
public:
    LogCapture() {
        Log::setCaptureSink([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    // The sink holds this object's address, so it is replaced by an empty one before the members
    // go.
    ~LogCapture() { Log::setCaptureSink({}); }

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

    bool has(const std::string& line) const { return count(line) > 0; }

    long count(const std::string& line) const {
        const auto all = lines();
        return std::count(all.begin(), all.end(), line);
    }

    bool anyContains(const std::string& text) const {
        const auto all = lines();
        return std::any_of(all.begin(), all.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }

private:
    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};
