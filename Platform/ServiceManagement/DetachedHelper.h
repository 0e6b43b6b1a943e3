#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

// The helper started directly, for machines without systemd: a detached root
// process recorded in a pid file.

// The pid of the helper recorded in `pidFile` when that process is alive and
// runs `program` (also when `program` was replaced on disk since).
std::optional<pid_t> runningDetachedHelper(const std::filesystem::path& pidFile,
                                           const std::filesystem::path& program);

// Ends the recorded helper, if any: SIGTERM, a bounded wait, then SIGKILL.
void stopDetachedHelper(const std::filesystem::path& pidFile, const std::filesystem::path& program);

// Starts `program` in a session of its own with no terminal and a fixed
// environment (HOME is `home`; the socket folder override is passed on), its
// output appended to `outputFile` (root's only), and records its pid.
bool startDetachedHelper(const std::filesystem::path& program, const std::filesystem::path& home,
                         const std::filesystem::path& pidFile,
                         const std::filesystem::path& outputFile, std::string& error);
