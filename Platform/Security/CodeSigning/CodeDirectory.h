#pragma once

#include <optional>
#include <string>
#include <string_view>

// The signed content of a code signature: exactly the three lines
//   kavrin-code-directory 2
//   identifier <identifier>
//   code-sha256 <64 lower-case hex digits of the executable's codeDigest()>
class CodeDirectory {
public:
    static std::optional<CodeDirectory> parse(std::string_view text, std::string& error);

    const std::string& identifier() const { return identifier_; }
    // Whether the executable whose codeDigest() is `executableDigest` is the
    // code this directory was made for.
    bool matches(const std::string& executableDigest, std::string& error) const;

private:
    CodeDirectory(std::string identifier, std::string digest);

    std::string identifier_;
    std::string digest_;
};
