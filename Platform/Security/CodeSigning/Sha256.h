#pragma once

#include <string>
#include <string_view>

struct evp_md_ctx_st;

// The SHA-256 of `bytes` as 64 lower-case hex digits; empty if it cannot be made.
std::string sha256Hex(std::string_view bytes);

// The same over bytes given piece by piece, so a large file is hashed without
// being held whole.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(std::string_view bytes);
    // Empty if it cannot be made.
    std::string finishHex();

private:
    evp_md_ctx_st* context_;
    bool failed_ = false;
};
