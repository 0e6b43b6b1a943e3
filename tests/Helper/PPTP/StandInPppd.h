#pragma once

#include "Helper/Utils/TrustedProgram.h"
#include "tests/support/files/TrustedFolder.h"

#include <memory>
#include <string>

// The stand-in pppd at a path the helper agrees to run: its place in the build
// tree when every folder above it is root's and closed to others, otherwise a
// copy in a trusted folder made once for this test process.
inline std::string trustedStandInPppd() {
    static const std::unique_ptr<TrustedFolder> copyFolder = [] {
        std::string reason;
        return isTrustedProgram(KAVRIN_STANDIN_PPPD, reason) ? nullptr
                                                             : std::make_unique<TrustedFolder>();
    }();
    static const std::string program =
        copyFolder ? copyFolder->copyProgram(KAVRIN_STANDIN_PPPD, "pppd").string()
                   : std::string(KAVRIN_STANDIN_PPPD);
    return program;
}
