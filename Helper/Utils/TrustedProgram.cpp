#include "Helper/Utils/TrustedProgram.h"

#include "Platform/Files/LocalFile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <vector>

namespace {

// Symlink hops allowed before the path counts as a loop, as the kernel does.
constexpr int kMaxSymlinks = 40;

std::deque<std::string> splitComponents(const std::string& path) {
    std::deque<std::string> components;
    size_t begin = 0;
    while (begin <= path.size()) {
        const size_t end = std::min(path.find('/', begin), path.size());
        if (end > begin) {
            components.push_back(path.substr(begin, end - begin));
        }
        begin = end + 1;
    }
    return components;
}

std::string joinPath(const std::vector<std::string>& components) {
    std::string path;
    for (const auto& component : components) {
        path += "/" + component;
    }
    return path.empty() ? "/" : path;
}

bool failWithErrno(const std::string& path, std::string& reason) {
    reason = path + ": " + std::strerror(errno);
    return false;
}

bool isSafelyOwned(const struct stat& status) {
    return status.st_uid == 0 && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool checkDirectory(const std::string& path, const struct stat& status, std::string& reason) {
    if (!S_ISDIR(status.st_mode)) {
        reason = path + ": not a directory";
    } else if (!isSafelyOwned(status)) {
        reason = path + ": directory not owned by root or writable by group or others";
    } else {
        return true;
    }
    return false;
}

bool checkProgram(const std::string& path, const struct stat& status, std::string& reason) {
    if (!S_ISREG(status.st_mode)) {
        reason = path + ": not a regular file";
    } else if (!isSafelyOwned(status)) {
        reason = path + ": not owned by root or writable by group or others";
    } else if ((status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0) {
        reason = path + ": not executable";
    } else {
        return true;
    }
    return false;
}

// /proc's links are resolved by the kernel, not by their text, and what they
// lead to changes with the processes behind them.
bool isOutsideProc(const std::string& path, std::string& reason) {
    struct statfs fileSystem {};
    if (::statfs(path.c_str(), &fileSystem) != 0) {
        return failWithErrno(path, reason);
    }
    if (fileSystem.f_type == PROC_SUPER_MAGIC) {
        reason = path + ": lies in /proc";
        return false;
    }
    return true;
}

// Opens the walked path again, its last component not followed, and keeps it
// only when it is still the file the walk checked. Every folder on the way is
// root's and closed to others, so only root could have changed it meanwhile.
int openChecked(const std::string& path, const struct stat& checked, std::string& reason) {
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        failWithErrno(path, reason);
        return -1;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != checked.st_dev ||
        opened.st_ino != checked.st_ino) {
        reason = path + ": changed while it was checked";
    } else if (isOnLocalFileSystem(fd, 0, path, reason)) {
        return fd;
    }
    ::close(fd);
    return -1;
}

bool readSymlink(const std::string& path, std::string& target, std::string& reason) {
    std::vector<char> buffer(PATH_MAX);
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) {
        return failWithErrno(path, reason);
    }
    target.assign(buffer.data(), static_cast<size_t>(length));
    return true;
}

} // namespace

bool isTrustedProgram(const std::string& path, std::string& reason) {
    const int fd = openTrustedProgram(path, reason);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

int openTrustedProgram(const std::string& path, std::string& reason) {
    if (path.empty() || path.front() != '/') {
        reason = "\"" + path + "\" is not an absolute path";
        return -1;
    }
    // Walk from the root one component at a time, checking each directory
    // before going into it; a symlink's target replaces it in front of the
    // remaining components and is walked the same way.
    std::vector<std::string> resolved;
    std::deque<std::string> pending = splitComponents(path);
    int symlinks = 0;
    while (true) {
        const std::string current = joinPath(resolved);
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0) {
            failWithErrno(current, reason);
            return -1;
        }
        if (S_ISLNK(status.st_mode)) {
            std::string target;
            if (++symlinks > kMaxSymlinks) {
                reason = path + ": too many levels of symbolic links";
                return -1;
            }
            if (!readSymlink(current, target, reason)) {
                return -1;
            }
            resolved.pop_back();
            if (!target.empty() && target.front() == '/') {
                resolved.clear();
            }
            const auto targetComponents = splitComponents(target);
            pending.insert(pending.begin(), targetComponents.begin(), targetComponents.end());
        } else if (pending.empty()) {
            return checkProgram(current, status, reason) ? openChecked(current, status, reason)
                                                         : -1;
        } else if (!checkDirectory(current, status, reason) || !isOutsideProc(current, reason)) {
            return -1;
        }
        // Step to the next real component; "." stays, ".." goes up to the
        // parent, which has been checked already.
        while (!pending.empty() && (pending.front() == "." || pending.front() == "..")) {
            if (pending.front() == ".." && !resolved.empty()) {
                resolved.pop_back();
            }
            pending.pop_front();
        }
        if (pending.empty()) {
            // The path ended in "." or "..": it names a directory.
            reason = path + ": not a regular file";
            return -1;
        }
        resolved.push_back(pending.front());
        pending.pop_front();
    }
}
