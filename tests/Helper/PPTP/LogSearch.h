/*
 * Searches a copy of a CapturedLog's lines, by whole-line equality for the count and by substring
 * for the yes-or-no question.
 */
#pragma once

#include "CapturedLog.h"

#include <algorithm>
#include <string>

inline long countLine(const CapturedLog& log, const std::string& line) {
    const auto all = log.lines();
    return std::count(all.begin(), all.end(), line);
}

inline bool anyLineContains(const CapturedLog& log, const std::string& text) {
    const auto all = log.lines();
    return std::any_of(all.begin(), all.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}
