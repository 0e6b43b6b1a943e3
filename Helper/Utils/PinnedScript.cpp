#include "Helper/Utils/PinnedScript.h"

#include "Helper/Utils/TrustedProgram.h"
#include "Platform/Security/CodeSigning/Sha256.h"

#include <fstream>

namespace {

// Our scripts are a few kilobytes; anything much larger is not one of them.
constexpr std::streamsize kMaxScriptSize = 1 << 20;

} // namespace

bool isPinnedScript(const std::string& path, const std::string& sha256, std::string& reason) {
    if (!isTrustedProgram(path, reason)) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string content(kMaxScriptSize + 1, '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    if (in.bad() || in.gcount() > kMaxScriptSize) {
        reason = path + ": cannot be read whole";
        return false;
    }
    content.resize(static_cast<std::size_t>(in.gcount()));
    if (sha256Hex(content) != sha256) {
        reason = path + ": not the script installed with the helper";
        return false;
    }
    return true;
}
