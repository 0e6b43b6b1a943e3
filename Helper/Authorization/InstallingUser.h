#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

// The uid the installer recorded in `file`: taken only from a regular file
// that root owns and nobody else may change.
std::optional<uid_t> readInstallingUser(const std::filesystem::path& file, std::string& error);
