#pragma once

#include <optional>
#include <string>

// The bytes of the section `name` (for example ".kavrin_info_plist") of the
// 64-bit little-endian ELF executable at `path`; nothing when the file is not
// such an executable or has no such section.
std::optional<std::string> readExecutableSection(const std::string& path, const std::string& name,
                                                 std::string& error);
