#pragma once

#include "tests/support/files/TestFolder.h"

#include <filesystem>
#include <string>

// A TestFolder under /run: root's and closed to others all the way up, as the
// helper's trusted-program check wants of what it runs. Programs of the build
// tree are copied here, so tests pass wherever the checkout lies (under /tmp too).
class TrustedFolder : public TestFolder {
public:
    TrustedFolder() : TestFolder("/run") {}

    // A copy of `program` named `name` in this folder, runnable by all.
    std::filesystem::path copyProgram(const std::filesystem::path& program,
                                      const std::string& name) const {
        const std::filesystem::path copy = *this / name;
        std::filesystem::copy_file(program, copy,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(copy, std::filesystem::perms(0755));
        return copy;
    }
};
