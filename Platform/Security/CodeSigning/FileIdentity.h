#pragma once

#include <compare>
#include <ctime>
#include <sys/stat.h>
#include <sys/types.h>

// What tells one file's content from another without reading it: a file
// cannot change in place without its change time changing.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    time_t changeSeconds = 0;
    long changeNanoseconds = 0;

    static FileIdentity of(const struct stat& info) {
        return {info.st_dev, info.st_ino, info.st_size, info.st_ctim.tv_sec, info.st_ctim.tv_nsec};
    }
    auto operator<=>(const FileIdentity&) const = default;
};
