/*
 * Makes random identifiers in upper-case UUID form, with one generator per thread so that no lock
 * is needed.
 */
#include "Platform/SystemConfiguration/SCIdentifiers.h"

#include <cstdio>
#include <random>

namespace SCIdentifiers {

std::string make() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    const std::uint64_t high = generator();
    const std::uint64_t low = generator();
    char text[37];
    // The fixed 4 marks version 4; 0x8000 with the 14-bit mask keeps the fourth group within 8000
    // to BFFF.
    std::snprintf(text, sizeof text, "%08X-%04X-4%03X-%04X-%012llX",
                  static_cast<unsigned>(high >> 32), static_cast<unsigned>((high >> 16) & 0xffff),
                  static_cast<unsigned>(high & 0x0fff),
                  static_cast<unsigned>(0x8000 | ((low >> 48) & 0x3fff)),
                  static_cast<unsigned long long>(low & 0xffffffffffffULL));
    return text;
}

} // namespace SCIdentifiers
