#pragma once

#include <optional>
#include <string>

// An authorized-client requirement in the one form the helper accepts:
//   identifier "<identifier>" and certificate leaf[subject.CN] = "<common name>"
// (a bare identifier without quotes is accepted too; quoted texts may escape
// '"' and '\' with a backslash).
class CodeRequirement {
public:
    static std::optional<CodeRequirement> parse(const std::string& text, std::string& error);

    const std::string& identifier() const { return identifier_; }
    const std::string& leafCommonName() const { return leafCommonName_; }

private:
    CodeRequirement(std::string identifier, std::string leafCommonName);

    std::string identifier_;
    std::string leafCommonName_;
};
