/*
 * Ties an flock to an open descriptor, with fd_ at -1 while nothing is held.
 */
#include "Platform/StoreFile/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FileLock::FileLock(std::string path) : path_(std::move(path)) {}

FileLock::~FileLock() {
    unlock();
}

bool FileLock::lock() {
    // Opening the file again would make this object wait for its own lock.
    if (fd_ >= 0) {
        return true;
    }
    const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    int result;
    // A signal can interrupt the wait, so EINTR starts it again.
    do {
        result = flock(fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // close() may overwrite the errno that callers read.
        const int saved = errno;
        close(fd);
        errno = saved;
        return false;
    }
    fd_ = fd;
    return true;
}

void FileLock::unlock() {
    if (fd_ >= 0) {
        // Closing the descriptor releases the flock.
        close(fd_);
        fd_ = -1;
    }
}
