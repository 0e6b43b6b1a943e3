#include "Helper/Utils/PinnedProgram.h"

#include "HelperPrograms.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// What the path reaches, its links followed but not /proc's, whose text is
// not where they lead and whose target its process can change at will. Where
// openat2 is not allowed (some containers' system call filters) plain stat
// stands in: the answer is all that depends on it, nothing is run by it.
bool reachedFile(const std::string& path, struct stat& reached) {
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_NO_MAGICLINKS;
    const int fd =
        static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how));
    if (fd < 0) {
        return (errno == ENOSYS || errno == EPERM) && ::stat(path.c_str(), &reached) == 0;
    }
    const bool known = ::fstat(fd, &reached) == 0;
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    return known;
}

} // namespace

bool leadsToPinnedProgram(const std::string& path, const std::string& pin, std::string& reason) {
    if (path.empty() || path.front() != '/') {
        reason = "\"" + path.substr(0, PATH_MAX) + "\" is not an absolute path";
        return false;
    }
    if (path.size() >= PATH_MAX) {
        reason = "a path of " + std::to_string(path.size()) + " bytes is longer than any program's";
        return false;
    }
    struct stat pinned {};
    if (::stat(pin.c_str(), &pinned) != 0 || !S_ISREG(pinned.st_mode)) {
        reason = "the packaged program " + pin + " is missing";
        return false;
    }
    struct stat reached {};
    if (!reachedFile(path, reached)) {
        reason = path + ": " + std::strerror(errno);
        return false;
    }
    if (reached.st_dev != pinned.st_dev || reached.st_ino != pinned.st_ino) {
        reason = path + " is not the packaged program " + pin;
        return false;
    }
    return true;
}

ProgramPins packagedProgramPins() {
    return {kOpenVPNProgram, kPppdProgram};
}
