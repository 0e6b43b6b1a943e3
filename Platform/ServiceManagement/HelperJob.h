#pragma once

#include "Platform/ServiceManagement/HelperJobPaths.h"

#include <filesystem>
#include <optional>
#include <string>

// A helper job the system holds for a label.
struct HelperJob {
    std::string label;
    std::filesystem::path program;
};

// The job for `label`, or nothing when none is installed. With systemd the job
// is the pair of socket and service units; without it, the job record our
// installer wrote, counted only while the helper it started is alive (a
// stopped helper has nothing to start it again on demand, so it must be
// installed anew).
std::optional<HelperJob> copyJobDictionary(const std::string& label, const HelperJobPaths& paths);
