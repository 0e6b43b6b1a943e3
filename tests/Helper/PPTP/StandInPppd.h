#pragma once

#include <filesystem>
#include <string>

// The stand-in pppd at the path a stand-in-pinned helper takes as the packaged
// pppd: a root-owned folder under /run that nobody else may write, which the
// helper agrees to run from wherever the build tree lies. Placed by renaming a
// fresh copy, so parallel test runs never see a partly written program; left
// in place for them.
inline std::string trustedStandInPppd() {
    namespace fs = std::filesystem;
    static const std::string program = [] {
        const fs::path pin = KAVRIN_STANDIN_PPPD_PIN;
        fs::create_directories(pin.parent_path());
        fs::permissions(pin.parent_path(), fs::perms(0755));
        const fs::path copy = pin.string() + "." + std::to_string(getpid());
        fs::copy_file(KAVRIN_STANDIN_PPPD, copy, fs::copy_options::overwrite_existing);
        fs::permissions(copy, fs::perms(0755));
        fs::rename(copy, pin);
        return pin.string();
    }();
    return program;
}
