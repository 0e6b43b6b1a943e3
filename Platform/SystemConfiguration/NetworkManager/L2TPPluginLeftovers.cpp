#include "Platform/SystemConfiguration/NetworkManager/L2TPPluginLeftovers.h"

#include "Platform/Log/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// The plug-in appends exactly this (with a blank line before it); taking the
// same bytes out gives the administrator's file back unchanged.
constexpr const char* kAppendedInclude = "\n\ninclude ipsec.d/ipsec.nm-l2tp.secrets\n";
constexpr const char* kIncludeLine = "include ipsec.d/ipsec.nm-l2tp.secrets\n";

bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    std::ostringstream read;
    read << file.rdbuf();
    bytes = read.str();
    return true;
}

bool cut(std::string& text, const std::string& part) {
    const auto found = text.find(part);
    if (found == std::string::npos) {
        return false;
    }
    text.erase(found, part.size());
    return true;
}

// In place, not renamed over: the helper's unit keeps /etc read-only with only
// this file writable. `text` is `current` with bytes taken out, so it is never
// longer; when the line stood last, cutting the file short is all it takes.
bool rewriteShorter(const std::string& path, const std::string& current, const std::string& text) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) {
        return false;
    }
    const bool prefix = current.compare(0, text.size(), text) == 0;
    bool written = true;
    for (std::size_t done = 0; !prefix && written && done < text.size();) {
        const ssize_t wrote =
            ::pwrite(descriptor, text.data() + done, text.size() - done, static_cast<off_t>(done));
        written = wrote > 0;
        done += written ? static_cast<std::size_t>(wrote) : 0;
    }
    const bool done = written && ::ftruncate(descriptor, static_cast<off_t>(text.size())) == 0 &&
                      ::fsync(descriptor) == 0;
    const int error = errno;
    ::close(descriptor);
    errno = error;
    return done;
}

void removeIncludeLine(const std::string& path) {
    std::string current;
    if (!readFile(path, current)) {
        return;
    }
    std::string text = current;
    while (cut(text, kAppendedInclude)) {
    }
    // The line alone too, wherever it stands on a line of its own.
    const std::string line = kIncludeLine;
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at)) {
        if (at == 0 || text[at - 1] == '\n') {
            text.erase(at, line.size());
        } else {
            at += line.size();
        }
    }
    if (text == current) {
        return;
    }
    if (rewriteShorter(path, current, text)) {
        Log::notice("Removed the L2TP plug-in's line from %s", path.c_str());
    } else {
        Log::notice("Could not remove the L2TP plug-in's line from %s: %s", path.c_str(),
                    std::strerror(errno));
    }
}

} // namespace

void L2TPPluginLeftovers::remove(const std::string& uuid) const {
    std::error_code code;
    if (std::filesystem::remove(secretsFile, code)) {
        Log::notice("Removed the L2TP plug-in's secrets file %s", secretsFile.c_str());
    } else if (code) {
        Log::notice("Could not remove %s: %s", secretsFile.c_str(), code.message().c_str());
    }
    removeIncludeLine(secretsIndex);
    const std::string folder = runDirectory + "/nm-l2tp-" + uuid;
    if (std::filesystem::remove_all(folder, code) > 0) {
        Log::notice("Removed the L2TP plug-in's folder %s", folder.c_str());
    } else if (code) {
        Log::notice("Could not remove %s: %s", folder.c_str(), code.message().c_str());
    }
}
