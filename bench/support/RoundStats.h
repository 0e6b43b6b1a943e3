/*
 * Summarises benchmark rounds from a sorted copy, so the caller's order stays; the list must hold
 * at least one value.
 */
#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

// Ratios of alternating rounds, printed as min/median/max.
inline void printRatios(const char* name, std::vector<double> ratios) {
    std::sort(ratios.begin(), ratios.end());
    std::printf("%-40s min %6.2f  median %6.2f  max %6.2f  (%zu rounds)\n", name, ratios.front(),
                ratios[ratios.size() / 2], ratios.back(), ratios.size());
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Of four values this takes the third, not a mean.
    return values[values.size() / 2];
}
