/*
 * Looks up the installed job for a label from files alone, without asking systemd.
 */
#include "Platform/ServiceManagement/HelperJob.h"

#include "Platform/ServiceManagement/DetachedHelper.h"

namespace fs = std::filesystem;

std::optional<HelperJob> copyJobDictionary(const std::string& label, const HelperJobPaths& paths) {
    std::error_code error;
    HelperJob job{label, paths.installedHelper(label)};
    if (paths.hasSystemd()) {
        // Half a pair counts as no job. A path that cannot be examined counts as absent, since the
        // error code is not looked at.
        if (fs::exists(paths.socketUnit(label), error) &&
            fs::exists(paths.serviceUnit(label), error)) {
            return job;
        }
        return std::nullopt;
    }
    if (fs::exists(paths.jobFile(label), error) &&
        runningDetachedHelper(paths.pidFile(label), job.program)) {
        return job;
    }
    return std::nullopt;
}
