/*
 * Turns requirement text into the identifier and the leaf common name that a client's signature
 * must carry. tokenize() splits the text, then parse() matches the tokens against one fixed
 * pattern, with operand() extracting the two variable ones. Text that departs from the pattern is
 * refused as a whole, never partly applied.
 */
#include "Platform/Security/CodeSigning/CodeRequirement.h"

#include <cctype>
#include <string_view>
#include <vector>

namespace {

// Splits the text into words and quoted strings; false on an unterminated quote.
bool tokenize(std::string_view text, std::vector<std::string>& tokens) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
            continue;
        }
        std::string token;
        if (text[at] == '"') {
            // The opening quote stays on the token as a marker: operand() recognises quoted text
            // by it, and a quoted "and" cannot pass for the keyword.
            token.push_back('"');
            for (++at; at < text.size() && text[at] != '"'; ++at) {
                // Skips the backslash and takes the next character as it is; a backslash that ends
                // the text has nothing to escape and fails.
                if (text[at] == '\\' && ++at == text.size()) {
                    return false;
                }
                token.push_back(text[at]);
            }
            // The loop stopped at the closing quote, which is stepped over here, or at the end of
            // the text, which means that the quote was never closed.
            if (at++ == text.size()) {
                return false;
            }
        } else {
            // A quote ends a bare word too, but "=" does not: in leaf[subject.CN]="x" the sign
            // sticks to the word before it, and parse() refuses the text.
            while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at])) &&
                   text[at] != '"') {
                token.push_back(text[at++]);
            }
        }
        tokens.push_back(token);
    }
    return true;
}

// The text of a quoted token or of a bare identifier word.
bool operand(const std::string& token, bool bareAllowed, std::string& value) {
    if (!token.empty() && token.front() == '"') {
        value = token.substr(1);
        return !value.empty();
    }
    if (!bareAllowed || token.empty()) {
        return false;
    }
    for (const char c : token) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') {
            return false;
        }
    }
    value = token;
    return true;
}

} // namespace

CodeRequirement::CodeRequirement(std::string identifier, std::string leafCommonName)
    : identifier_(std::move(identifier)), leafCommonName_(std::move(leafCommonName)) {}

std::optional<CodeRequirement> CodeRequirement::parse(const std::string& text, std::string& error) {
    std::vector<std::string> tokens;
    std::string identifier;
    std::string commonName;
    // The count is tested before any token is indexed. The identifier may be bare, while the
    // common name must be quoted.
    if (!tokenize(text, tokens) || tokens.size() != 7 || tokens[0] != "identifier" ||
        !operand(tokens[1], true, identifier) || tokens[2] != "and" || tokens[3] != "certificate" ||
        tokens[4] != "leaf[subject.CN]" || tokens[5] != "=" ||
        !operand(tokens[6], false, commonName)) {
        error = "unsupported requirement: " + text;
        return std::nullopt;
    }
    return CodeRequirement(identifier, commonName);
}
