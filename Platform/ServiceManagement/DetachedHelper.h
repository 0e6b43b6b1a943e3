#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The helper started directly, for machines without systemd: a detached root
// process recorded in a pid file.

// The pid of the helper recorded in `pidFile` when that process is alive and
// runs `program` (also when `program` was replaced on disk since).
std::optional<pid_t> runningDetachedHelper(const std::filesystem::path& pidFile,
                                           const std::filesystem::path& program);

// Ends the recorded helper, if any: SIGTERM, a bounded wait, then SIGKILL.
void stopDetachedHelper(const std::filesystem::path& pidFile, const std::filesystem::path& program);

// Starts `program` in a session of its own with no terminal and a fixed
// environment (HOME is `home`, and the variables of this process's environment
// named in `passedOn`), its output appended to `outputFile` (root's only), and
// records its pid.
bool startDetachedHelper(const std::filesystem::path& program, const std::filesystem::path& home,
                         const std::vector<std::string>& passedOn,
                         const std::filesystem::path& pidFile,
                         const std::filesystem::path& outputFile, std::string& error);
