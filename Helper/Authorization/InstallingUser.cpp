/*
 * Reads one decimal uid from a small file, after checking the file's type, owner, mode and size on
 * the open descriptor, so that the file checked is the file read.
 */
#include "Helper/Authorization/InstallingUser.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Ample for a 32-bit uid, which has at most 10 digits, and its newline.
constexpr off_t kMaxSize = 32;

} // namespace

std::optional<uid_t> readInstallingUser(const std::filesystem::path& file, std::string& error) {
    // O_NOFOLLOW refuses a symbolic link as the last component; O_NONBLOCK keeps a FIFO from
    // blocking the open before fstat() can reject it.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        error = file.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    char text[kMaxSize];
    ssize_t length = -1;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == 0 &&
        (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 && info.st_size <= kMaxSize) {
        length = read(fd, text, sizeof text);
    }
    close(fd);
    uid_t uid = 0;
    const char* end = length > 0 ? text + length : text;
    const auto parsed = std::from_chars(text, end, uid);
    // "1000" and "1000" with one newline pass; "1000x", an empty file or a number too large for
    // uid_t do not.
    if (length <= 0 || parsed.ec != std::errc() ||
        (parsed.ptr != end && !(parsed.ptr + 1 == end && *parsed.ptr == '\n'))) {
        error = file.string() + " is not a root-owned record of one uid";
        return std::nullopt;
    }
    return uid;
}
