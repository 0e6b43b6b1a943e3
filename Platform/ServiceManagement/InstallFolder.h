#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

// Makes `folder` (below `root`) and its missing parents, `root` included, with exactly `mode`,
// whatever the umask, and checks every folder from `root` down to `folder`:
// a real folder (no symlink below `root`) owned by root and writable by nobody
// else, so that only root can change what is installed there. False, with
// `error` naming the folder, otherwise.
bool makeInstallFolder(const std::filesystem::path& root, const std::filesystem::path& folder,
                       mode_t mode, std::string& error);
