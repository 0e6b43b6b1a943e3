#pragma once

#include <string>

// Whether the helper may have the script at `path` run as root: a trusted
// program (TrustedProgram.h) whose content has the SHA-256 `sha256` (hex). The
// trusted path keeps anyone but root from changing it after the check. When
// false, `reason` says which test failed.
bool isPinnedScript(const std::string& path, const std::string& sha256, std::string& reason);
