#pragma once

#include "Platform/Security/CodeSigning/ElfLoadLayout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The SHA-256 (64 lower-case hex digits) of what an executable's signature
// covers: its ELF header (section-table fields zeroed), its program headers
// and the bytes of its segments (ElfLoadLayout), read a piece at a time.
// Stripping leaves it unchanged; a changed byte of anything loaded changes it.
// Nothing, with `error`, when the file is not such an executable.
std::optional<std::string> codeDigest(std::uint64_t fileSize, const ReadAt& readAt,
                                      std::string& error);
// The same, of an executable already read into `file`.
std::optional<std::string> codeDigest(std::string_view file, std::string& error);
// The same, of the open regular file `fd` of `fileSize` bytes.
std::optional<std::string> codeDigestOfFile(int fd, std::uint64_t fileSize, std::string& error);
