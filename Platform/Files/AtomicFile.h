#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

// Writes `bytes` to `path` so that readers see the old file or the whole new
// one, never a part: written aside in the same folder with `mode` from the
// moment it exists, flushed to disk, then renamed into place. On failure the
// old file is untouched and `error` says why.
bool writeFileAtomic(const std::string& path, std::string_view bytes, mode_t mode,
                     std::string& error);
