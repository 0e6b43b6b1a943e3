/*
 * Replaces a file in one step by preparing its new content under another name. The new file is
 * synced and closed before rename() puts it over the target, so the target changes last. A failure
 * after the new file was created removes it again.
 */
#include "Platform/Files/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// For example "/a/b.tmp-812-0": the process id keeps processes apart, the atomic counter threads
// and calls. Staying in the target's folder keeps rename() within one file system.
std::string asideName(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// write() may take only part: of 10 bytes with 4 taken, the loop goes on with the other 6. An
// interrupted call is repeated.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

} // namespace

bool writeFileAtomic(const std::string& path, std::string_view bytes, mode_t mode,
                     std::string& error) {
    const std::string aside = asideName(path);
    // O_EXCL with the final mode: the data never sits in a file with wider access.
    const int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // The umask may have narrowed the mode; set exactly what was asked.
    const bool written = fchmod(fd, mode) == 0 && writeAll(fd, bytes) && fsync(fd) == 0;
    // Kept because close() may overwrite the errno of the step that failed.
    const int savedErrno = errno;
    const bool closed = close(fd) == 0;
    if (!written || !closed) {
        error = std::strerror(written ? errno : savedErrno);
        unlink(aside.c_str());
        return false;
    }
    if (rename(aside.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        unlink(aside.c_str());
        return false;
    }
    error.clear();
    return true;
}
