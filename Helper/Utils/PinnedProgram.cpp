#include "Helper/Utils/PinnedProgram.h"

#include "HelperPrograms.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

bool leadsToPinnedProgram(const std::string& path, const std::string& pin, std::string& reason) {
    if (path.empty() || path.front() != '/') {
        reason = "\"" + path + "\" is not an absolute path";
        return false;
    }
    struct stat pinned {};
    if (::stat(pin.c_str(), &pinned) != 0 || !S_ISREG(pinned.st_mode)) {
        reason = "the packaged program " + pin + " is missing";
        return false;
    }
    struct stat reached {};
    if (::stat(path.c_str(), &reached) != 0) {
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
