#pragma once

#include <optional>
#include <string>

// The sections of the helper executable that hold its information and launchd
// property lists; the helper's sources name the same sections in their
// section attributes, which take only literals.
inline constexpr char kInfoPlistSection[] = ".kavrin_info_plist";
inline constexpr char kLaunchdPlistSection[] = ".kavrin_launchd_plist";

// The bytes of the section `name` (for example kInfoPlistSection) of the
// 64-bit little-endian ELF executable at `path`; nothing when the file is not
// such an executable or has no such section among the bytes its signature
// covers (ElfLoadLayout).
std::optional<std::string> readExecutableSection(const std::string& path, const std::string& name,
                                                 std::string& error);
// The same, of an executable already read into `file`.
std::optional<std::string> executableSection(const std::string& file, const std::string& name,
                                             std::string& error);
