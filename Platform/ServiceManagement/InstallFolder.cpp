/*
 * Walks from the root down to the target folder, making each missing level and checking it before
 * going one deeper. The first failure ends the walk, and levels made so far stay.
 */
#include "Platform/ServiceManagement/InstallFolder.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

bool checkFolder(const fs::path& folder, const struct stat& status, std::string& error) {
    if (!S_ISDIR(status.st_mode)) {
        error = folder.string() + " is not a folder";
    } else if (status.st_uid != 0 || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        error = folder.string() + " may be changed by others than root";
    } else {
        return true;
    }
    return false;
}

bool failWithErrno(const fs::path& folder, std::string& error) {
    error = folder.string() + ": " + std::strerror(errno);
    return false;
}

} // namespace

bool makeInstallFolder(const fs::path& root, const fs::path& folder, mode_t mode,
                       std::string& error) {
    struct stat status {};
    // mkdir() cuts the mode by the umask: 0755 under umask 077 gives 0700. chmod() restores it,
    // but only on a folder made here; an existing one keeps its mode.
    if (::mkdir(root.c_str(), mode) == 0) {
        ::chmod(root.c_str(), mode);
    }
    // stat() follows a symlink, so the root itself may be one. A failed mkdir() of a missing root
    // also surfaces here.
    if (::stat(root.c_str(), &status) != 0) {
        return failWithErrno(root, error);
    }
    if (!checkFolder(root, status, error)) {
        return false;
    }
    fs::path current = root;
    for (const auto& component : folder.lexically_relative(root)) {
        if (component == "." || component.empty()) {
            continue;
        }
        if (component == "..") {
            error = folder.string() + " does not lie below " + root.string();
            return false;
        }
        current /= component;
        if (::mkdir(current.c_str(), mode) == 0) {
            ::chmod(current.c_str(), mode);
        } else if (errno != EEXIST) {
            return failWithErrno(current, error);
        }
        // lstat() reports a symlink as itself, so checkFolder() refuses it as no folder.
        if (::lstat(current.c_str(), &status) != 0) {
            return failWithErrno(current, error);
        }
        if (!checkFolder(current, status, error)) {
            return false;
        }
    }
    return true;
}
