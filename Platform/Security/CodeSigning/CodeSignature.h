#pragma once

#include <string>
#include <string_view>

// A detached code signature: a CMS signed message whose content is a code
// directory ("kavrin-code-directory 2", "identifier <id>", "code-sha256 <hex>",
// one per line) naming the signed identifier and the executable's codeDigest().
class CodeSignature {
public:
    // Checks `signature` (DER) against the bytes of the executable and the
    // trust anchor (PEM; chains may end at it, even when it is the leaf).
    // On success fills the signed identifier and the leaf certificate's CN.
    static bool verify(std::string_view signature, std::string_view executable,
                       const std::string& trustAnchorPem, CodeSignature& result,
                       std::string& error);
    // The same for an executable known by its codeDigest().
    static bool verifyDigest(std::string_view signature, const std::string& executableDigest,
                             const std::string& trustAnchorPem, CodeSignature& result,
                             std::string& error);

    const std::string& identifier() const { return identifier_; }
    const std::string& leafCommonName() const { return leafCommonName_; }

private:
    std::string identifier_;
    std::string leafCommonName_;
};
