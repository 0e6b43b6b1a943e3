#pragma once

#include "Shared/Channel/ProductFolders.h"

#include <filesystem>
#include <string>

// Where an installed helper job lives on the system. Everything hangs below
// `root` ("/" on a real system; a temporary folder in tests), in the product's
// `folders`.
class HelperJobPaths {
public:
    HelperJobPaths(std::filesystem::path root, const HelperJobFolders& folders)
        : root_(std::move(root)), folders_(folders) {}

    const std::filesystem::path& root() const { return root_; }
    // Root-owned folder of installed helpers.
    std::filesystem::path privilegedHelpersFolder() const;
    std::filesystem::path installedHelper(const std::string& label) const;
    std::filesystem::path socketUnit(const std::string& label) const;
    std::filesystem::path serviceUnit(const std::string& label) const;
    // Without systemd: the job record our installer writes, and the pid of the
    // helper it started.
    std::filesystem::path jobFile(const std::string& label) const;
    std::filesystem::path pidFile(const std::string& label) const;
    // Where that helper's standard output and error go (its log lines when
    // the machine has no log socket).
    std::filesystem::path outputFile(const std::string& label) const;
    // The uid of the user who installed the helper, in decimal: whom the
    // helper serves when polkit cannot be asked.
    std::filesystem::path installingUserFile(const std::string& label) const;
    // The home of the helper started without systemd, where it keeps its
    // connection files: root's own ("/root"), below the root like the rest.
    std::filesystem::path helperHome() const;

    bool hasSystemd() const;

private:
    std::filesystem::path root_;
    HelperJobFolders folders_;
};
