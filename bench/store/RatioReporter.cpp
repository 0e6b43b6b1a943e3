/*
 * Shows the usual console report while keeping the time of each iteration run by benchmark name,
 * then divides each Store time by that of its Raw twin.
 */
#include "bench/store/RatioReporter.h"

#include <cstdio>

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.run_type == Run::RT_Iteration) {
            times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::printf("\nstore time / raw SQLite floor\n");
    for (const auto& [name, time] : times_) {
        const auto slash = name.rfind("/Store");
        if (slash == std::string::npos) {
            continue;
        }
        // "Search/Store" looks up "Search/Raw"; without a positive floor no ratio is printed.
        const auto floor = times_.find(name.substr(0, slash) + "/Raw");
        if (floor != times_.end() && floor->second > 0) {
            std::printf("%-24s %8.2f\n", name.substr(0, slash).c_str(), time / floor->second);
        }
    }
}
