/*
 * Accepts a script only if it passes the trusted-program check and its content has the expected
 * SHA-256. The file is opened once by path, and its content is then read through that handle, so
 * the bytes hashed belong to the file that was checked.
 */
#include "Helper/Utils/PinnedScript.h"

#include "Helper/Utils/TrustedProgram.h"
#include "Platform/Files/LocalFile.h"
#include "Platform/Security/CodeSigning/Sha256.h"

#include <cerrno>
#include <unistd.h>

namespace {

// Our scripts are a few kilobytes; anything much larger is not one of them.
constexpr std::size_t kMaxScriptSize = 1 << 20;

bool readWhole(int fd, std::string& content) {
    // One byte over the limit tells a file that just fits from a larger one: 1048576 bytes pass,
    // while a longer file fills all 1048577 and is refused.
    content.assign(kMaxScriptSize + 1, '\0');
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t got = ::read(fd, content.data() + done, content.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    content.resize(done);
    return done <= kMaxScriptSize;
}

} // namespace

bool isPinnedScript(const std::string& path, const std::string& sha256, std::string& reason) {
    const int handle = openTrustedProgram(path, reason);
    if (handle < 0) {
        return false;
    }
    // Read through what the walk checked, not through the path again.
    const int fd = openLocalForReading(handle, 0, path, reason);
    ::close(handle);
    if (fd < 0) {
        return false;
    }
    std::string content;
    const bool whole = readWhole(fd, content);
    ::close(fd);
    if (!whole) {
        reason = path + ": cannot be read whole";
        return false;
    }
    // An exact text comparison, so the expected digest must be written just as sha256Hex writes
    // it.
    if (sha256Hex(content) != sha256) {
        reason = path + ": not the script installed with the helper";
        return false;
    }
    return true;
}
