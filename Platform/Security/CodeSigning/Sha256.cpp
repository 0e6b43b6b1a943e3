/*
 * Computes SHA-256 through OpenSSL's EVP interface, either in one call or over pieces given to
 * add() in order and closed by a single finishHex(). Any failing step sets failed_, which skips
 * the later steps and ends in an empty string.
 */
#include "Platform/Security/CodeSigning/Sha256.h"

#include <openssl/evp.h>

std::string sha256Hex(std::string_view bytes) {
    Sha256 digest;
    digest.add(bytes);
    return digest.finishHex();
}

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    failed_ = context_ == nullptr || EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1;
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(context_);
}

void Sha256::add(std::string_view bytes) {
    failed_ = failed_ || EVP_DigestUpdate(context_, bytes.data(), bytes.size()) != 1;
}

std::string Sha256::finishHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (failed_ || EVP_DigestFinal_ex(context_, digest, &length) != 1) {
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so the byte 0x3c becomes "3c".
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0f]);
    }
    return hex;
}
