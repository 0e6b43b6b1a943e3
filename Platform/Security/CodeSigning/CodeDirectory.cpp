/*
 * Parses the signed text strictly and compares its digest with that of an executable. parse()
 * consumes the text from the front, line by line, and accepts it only when nothing is left over,
 * so a given identifier and digest have exactly one accepted spelling.
 */
#include "Platform/Security/CodeSigning/CodeDirectory.h"

namespace {

// The start shared with kHeader, which lets parse() tell another version, such as
// "kavrin-code-directory 1", from text of some other kind.
constexpr std::string_view kFormat = "kavrin-code-directory ";
constexpr std::string_view kHeader = "kavrin-code-directory 2\n";
constexpr std::string_view kIdentifierField = "identifier ";
constexpr std::string_view kDigestField = "code-sha256 ";
constexpr std::size_t kDigestHexLength = 64;

// Takes one line "<field><value>\n" off the front of `text`.
bool takeLine(std::string_view& text, std::string_view field, std::string& value) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos || text.substr(0, field.size()) != field) {
        return false;
    }
    // The matched field holds no line break, so `end` is at least field.size() and the subtraction
    // cannot wrap.
    value.assign(text.substr(field.size(), end - field.size()));
    text.remove_prefix(end + 1);
    return !value.empty();
}

} // namespace

CodeDirectory::CodeDirectory(std::string identifier, std::string digest)
    : identifier_(std::move(identifier)), digest_(std::move(digest)) {}

std::optional<CodeDirectory> CodeDirectory::parse(std::string_view text, std::string& error) {
    std::string identifier;
    std::string digest;
    const bool headed = text.substr(0, kHeader.size()) == kHeader;
    if (!headed && text.substr(0, kFormat.size()) == kFormat) {
        // Signed by a build that digested the executable another way.
        error = "code directory of another version";
        return std::nullopt;
    }
    text.remove_prefix(headed ? kHeader.size() : 0);
    // The order matters: each takeLine() shortens `text`, so the empty() test after both of them
    // refuses a fourth line or a single trailing byte.
    if (!headed || !takeLine(text, kIdentifierField, identifier) ||
        !takeLine(text, kDigestField, digest) || !text.empty() ||
        digest.size() != kDigestHexLength ||
        digest.find_first_not_of("0123456789abcdef") != std::string::npos) {
        error = "malformed code directory";
        return std::nullopt;
    }
    return CodeDirectory(identifier, digest);
}

bool CodeDirectory::matches(const std::string& executableDigest, std::string& error) const {
    if (executableDigest != digest_) {
        error = "executable does not match its signature";
        return false;
    }
    return true;
}
