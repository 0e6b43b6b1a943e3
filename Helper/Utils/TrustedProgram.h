#pragma once

#include <string>

// Whether the helper may run the program at `path` as root: an absolute path to
// a regular executable file owned by root and not writable by group or others,
// reached only through directories with the same property. Every symlink on the
// way is followed and its target checked the same way. When the answer is
// false, `reason` says which component failed and why.
bool isTrustedProgram(const std::string& path, std::string& reason);
