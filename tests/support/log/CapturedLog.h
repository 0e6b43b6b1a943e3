/*
 * Collects log lines through the capture sink of Log, from construction to destruction. The sink
 * appends under a mutex, and the queries work on a copy taken under the same mutex, so they may
 * run while other threads log.
 */
#pragma once

#include "Platform/Log/Log.h"

#include <algorithm>
#include <cstddef>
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
    // The sink holds `this`, so it has to be removed before the members go; copying is forbidden
    // for the same reason.
    ~CapturedLog() { Log::setCaptureSink({}); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // Returns a copy, so callers walk it without holding the lock.
    std::vector<std::string> lines() const {
        std::lock_guard guard(mutex_);
        return lines_;
    }

    // Lets a test count only what is logged from here on.
    void clear() {
        std::lock_guard guard(mutex_);
        lines_.clear();
    }

    // Lines equal to `line`.
    std::size_t count(const std::string& line) const {
        const auto all = lines();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), line));
    }

    bool has(const std::string& line) const { return count(line) > 0; }

    // Lines holding `text` anywhere.
    std::size_t countContaining(const std::string& text) const {
        const auto all = lines();
        return static_cast<std::size_t>(
            std::count_if(all.begin(), all.end(), [&](const std::string& line) {
                return line.find(text) != std::string::npos;
            }));
    }

    bool mentions(const std::string& text) const { return countContaining(text) > 0; }

    // The lines equal to one of `wanted`, in the order they were written.
    std::vector<std::string> linesAmong(const std::vector<std::string>& wanted) const {
        // Repeated lines are kept, so both order and number can be compared.
        std::vector<std::string> found;
        for (const std::string& line : lines()) {
            if (std::find(wanted.begin(), wanted.end(), line) != wanted.end()) {
                found.push_back(line);
            }
        }
        return found;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};
