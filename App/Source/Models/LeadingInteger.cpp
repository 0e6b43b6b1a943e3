/*
 * Reads digits into a 64-bit magnitude, applies the sign and clamps last; text after the digits is
 * ignored, so "12ab" gives 12.
 */
#include "App/Source/Models/LeadingInteger.h"

#include <algorithm>
#include <limits>

int32_t leadingInteger(const QString& text) {
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    qsizetype at = 0;
    while (at < text.size() && text.at(at).isSpace()) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text.at(at) == u'-' || text.at(at) == u'+')) {
        negative = text.at(at) == u'-';
        ++at;
    }
    int64_t magnitude = 0;
    for (; at < text.size() && text.at(at) >= u'0' && text.at(at) <= u'9'; ++at) {
        // Held at 2147483648, one above the largest result, so that endless digits cannot overflow
        // and "-2147483648" still comes out exact.
        magnitude = std::min(magnitude * 10 + (text.at(at).unicode() - u'0'), kMax + 1);
    }
    const int64_t value = negative ? -magnitude : magnitude;
    return static_cast<int32_t>(std::clamp(value, kMin, kMax));
}

// The first character is checked here because leadingInteger would accept " 7" or "-7", which must
// give 0.
int32_t leadingDigits(const QString& text) {
    const bool beginsWithDigit = !text.isEmpty() && text.front() >= u'0' && text.front() <= u'9';
    return beginsWithDigit ? leadingInteger(text) : 0;
}
