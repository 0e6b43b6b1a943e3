#pragma once

#include <map>
#include <string>

#include <benchmark/benchmark.h>

// Console output, then each "<name>/Store" time as a ratio of its "<name>/Raw" floor.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::map<std::string, double> times_;
};
