#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// Puts `bytes` at `target` (0755, in a 0755 folder made when missing) by
// renaming a fresh copy into place, so test runs in parallel never see a
// partly written program.
inline void placeByRename(const std::filesystem::path& target, const std::string& bytes) {
    namespace fs = std::filesystem;
    fs::create_directories(target.parent_path());
    fs::permissions(target.parent_path(), fs::perms(0755));
    const fs::path copy = target.string() + "." + std::to_string(getpid());
    std::ofstream(copy, std::ios::binary) << bytes;
    fs::permissions(copy, fs::perms(0755));
    fs::rename(copy, target);
}
