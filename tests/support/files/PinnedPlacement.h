#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

// Puts `bytes` at `target` (0755, in a 0755 folder made when missing) unless
// the target holds them already. Test programs of a suite run in parallel
// place the same program while others check and run it, and the helper
// refuses a program that changes while it is checked: so a fresh copy is
// linked into place only where there is none, and renamed over only a
// different program (an earlier build's). Nobody sees a partly written one.
inline void placeProgram(const std::filesystem::path& target, const std::string& bytes) {
    namespace fs = std::filesystem;
    fs::create_directories(target.parent_path());
    fs::permissions(target.parent_path(), fs::perms(0755));
    const fs::path copy = target.string() + "." + std::to_string(getpid());
    std::ofstream(copy, std::ios::binary) << bytes;
    fs::permissions(copy, fs::perms(0755));
    if (link(copy.c_str(), target.c_str()) == 0) {
        fs::remove(copy);
        return;
    }
    std::ifstream placed(target, std::ios::binary);
    if (std::string(std::istreambuf_iterator<char>(placed), {}) == bytes) {
        fs::remove(copy);
        return;
    }
    fs::rename(copy, target);
}
