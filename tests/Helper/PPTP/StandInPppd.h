#pragma once

#include "Helper/Utils/TrustedProgram.h"

#include <filesystem>
#include <string>
#include <unistd.h>

// The stand-in pppd at a path the helper agrees to run: its place in the build
// tree when every folder above it is root's and closed to others, otherwise a
// copy in such a folder made under /run for this test process.
inline std::string trustedStandInPppd() {
    namespace fs = std::filesystem;
    struct Copy {
        fs::path folder;
        std::string program;
        ~Copy() {
            if (!folder.empty()) {
                fs::remove_all(folder);
            }
        }
    };
    static const Copy copy = [] {
        std::string reason;
        if (isTrustedProgram(KAVRIN_STANDIN_PPPD, reason)) {
            return Copy{{}, KAVRIN_STANDIN_PPPD};
        }
        const fs::path folder = fs::path("/run") / ("kavrin-test-pppd-" + std::to_string(getpid()));
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms(0755));
        fs::copy_file(KAVRIN_STANDIN_PPPD, folder / "pppd", fs::copy_options::overwrite_existing);
        fs::permissions(folder / "pppd", fs::perms(0755));
        return Copy{folder, (folder / "pppd").string()};
    }();
    return copy.program;
}
