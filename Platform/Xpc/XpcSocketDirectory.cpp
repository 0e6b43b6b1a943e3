/*
 * Creates the socket directory if needed and then decides whether to trust it.
 * prepareXpcSocketDirectory checks the directory itself, and checkAncestors climbs from its parent
 * to the root; the first failure sets error and stops.
 */
#include "Platform/Xpc/XpcSocketDirectory.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool ownedByUs(const struct stat& info) {
    return info.st_uid == geteuid() || info.st_uid == 0;
}

bool checkAncestors(const std::filesystem::path& directory, std::string& error) {
    for (auto ancestor = directory.parent_path(); !ancestor.empty();
         ancestor = ancestor.parent_path()) {
        struct stat info {};
        if (stat(ancestor.c_str(), &info) != 0) {
            error = ancestor.string() + ": " + std::strerror(errno);
            return false;
        }
        const bool othersMayWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        // A root-owned ancestor of mode 1777 passes, as the sticky bit stops others from renaming
        // entries they do not own; mode 0777 is refused.
        if (!ownedByUs(info) || (othersMayWrite && (info.st_mode & S_ISVTX) == 0)) {
            error = ancestor.string() + " can be changed by other users";
            return false;
        }
        // The parent of the root is the root itself, so without this the loop would not end.
        if (ancestor == ancestor.root_path()) {
            break;
        }
    }
    return true;
}

} // namespace

bool prepareXpcSocketDirectory(const std::string& path, std::string& error) {
    std::filesystem::path directory = std::filesystem::absolute(path).lexically_normal();
    // A trailing slash leaves an empty filename. It is dropped because lstat would otherwise
    // follow a link.
    if (directory.filename().empty()) {
        directory = directory.parent_path();
    }
    if (mkdir(directory.c_str(), 0755) == 0) {
        // The umask may have removed bits from the mode given to mkdir.
        chmod(directory.c_str(), 0755);
    } else if (errno != EEXIST) {
        error = directory.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (lstat(directory.c_str(), &info) != 0) {
        error = directory.string() + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        error = directory.string() + " is not a directory of this user closed to others";
        return false;
    }
    return checkAncestors(directory, error);
}
