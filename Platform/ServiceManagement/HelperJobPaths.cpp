/*
 * Builds the paths of a helper job from the root, the product's folders and the label. Nothing is
 * created here, and only hasSystemd() looks at the disk.
 */
#include "Platform/ServiceManagement/HelperJobPaths.h"

namespace fs = std::filesystem;

fs::path HelperJobPaths::privilegedHelpersFolder() const {
    return root_ / folders_.privilegedHelpers;
}

fs::path HelperJobPaths::installedHelper(const std::string& label) const {
    return privilegedHelpersFolder() / label;
}

fs::path HelperJobPaths::socketUnit(const std::string& label) const {
    // The right side must stay relative, because joining an absolute path would drop the root.
    // With root "/tmp/t" and label "a.b" this gives "/tmp/t/etc/systemd/system/a.b.socket".
    return root_ / "etc/systemd/system" / (label + ".socket");
}

fs::path HelperJobPaths::serviceUnit(const std::string& label) const {
    return root_ / "etc/systemd/system" / (label + ".service");
}

fs::path HelperJobPaths::jobFile(const std::string& label) const {
    return root_ / folders_.jobs / (label + ".plist");
}

fs::path HelperJobPaths::pidFile(const std::string& label) const {
    return root_ / folders_.jobsRun / (label + ".pid");
}

fs::path HelperJobPaths::outputFile(const std::string& label) const {
    return root_ / folders_.jobsRun / (label + ".log");
}

fs::path HelperJobPaths::installingUserFile(const std::string& label) const {
    return root_ / folders_.jobs / (label + ".installer-uid");
}

fs::path HelperJobPaths::helperHome() const {
    return root_ / "root";
}

bool HelperJobPaths::hasSystemd() const {
    std::error_code error;
    // This folder exists only while systemd runs as the init system, so merely having it installed
    // does not count.
    return fs::is_directory(root_ / "run/systemd/system", error);
}
