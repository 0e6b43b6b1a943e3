#pragma once

#include "tests/support/files/TrustedFolder.h"

#include <string>

// The stand-in pppd where the helper agrees to run it from wherever the build
// tree lies: a copy in a folder of this process's own under /run, which goes
// when the process ends. A stand-in-pinned helper is given this path.
inline std::string trustedStandInPppd() {
    static const TrustedFolder folder;
    static const std::string program = folder.copyProgram(KAVRIN_STANDIN_PPPD, "pppd").string();
    return program;
}
