#pragma once

#include <optional>
#include <string>
#include <string_view>

// The signed content of a code signature: exactly the three lines
//   kavrin-code-directory 1
//   identifier <identifier>
//   sha256 <64 lower-case hex digits of the executable's SHA-256>
class CodeDirectory {
public:
    static std::optional<CodeDirectory> parse(std::string_view text, std::string& error);

    const std::string& identifier() const { return identifier_; }
    // Whether the executable whose SHA-256 (hex) is `executableDigest` is
    // the code this directory was made for.
    bool matches(const std::string& executableDigest, std::string& error) const;

private:
    CodeDirectory(std::string identifier, std::string digest);

    std::string identifier_;
    std::string digest_;
};
