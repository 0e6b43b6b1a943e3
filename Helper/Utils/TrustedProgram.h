#pragma once

#include <string>

// Whether the helper may run the program at `path` as root: an absolute path to
// a regular executable file owned by root and not writable by group or others,
// reached only through directories with the same property. Every symlink on the
// way is followed and its target checked the same way. When the answer is
// false, `reason` says which component failed and why. Nothing under /proc
// is taken (its links do not lead where their text says), nor a program on a
// FUSE or network file system.
bool isTrustedProgram(const std::string& path, std::string& reason);

// The same check, keeping what was checked: an O_PATH descriptor (close-on-
// exec) of the very file the walk reached, to run or read it by; -1 when refused.
int openTrustedProgram(const std::string& path, std::string& reason);
