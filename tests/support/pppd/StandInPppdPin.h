#pragma once

#include "tests/support/files/PinnedPlacement.h"
#include "tests/support/files/TestFiles.h"

#include <string>

// The stand-in pppd at the path a stand-in-pinned helper takes as the packaged
// pppd: a root-owned folder under /run that nobody else may write, which the
// helper agrees to run from wherever the build tree lies. Shared by the tests
// of a suite run; the fixture standin_pins removes it after the last of them.
inline std::string trustedStandInPppd() {
    static const std::string program = [] {
        placeProgram(KAVRIN_STANDIN_PPPD_PIN, readFile(KAVRIN_STANDIN_PPPD));
        return std::string(KAVRIN_STANDIN_PPPD_PIN);
    }();
    return program;
}
