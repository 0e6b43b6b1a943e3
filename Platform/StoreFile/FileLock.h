#pragma once

#include <string>

// An exclusive advisory lock (flock) on a lock file, held until unlock() or
// destruction. A second holder, in this process or another, waits.
class FileLock {
public:
    explicit FileLock(std::string path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Waits for the lock; false (with errno set) when the lock file cannot be
    // opened or locked.
    bool lock();
    void unlock();
    bool isLocked() const { return fd_ >= 0; }

private:
    const std::string path_;
    int fd_ = -1;
};
