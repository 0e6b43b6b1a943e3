/*
 * Reads a JSON number or a numeric text as a 32-bit integer; other kinds of value, null and
 * missing ones included, give 0.
 */
#include "App/Source/Models/VPN/JsonInteger.h"

#include "App/Source/Models/LeadingInteger.h"

#include <cmath>
#include <limits>

namespace {

constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax = std::numeric_limits<int32_t>::max();

// Converting NaN or an out-of-range double to an integer is undefined, so both are dealt with
// before the cast. The fraction is dropped towards zero: -3.7 gives -3, and 3e9 gives 2147483647.
int32_t clamped(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double truncated = std::trunc(value);
    if (truncated <= static_cast<double>(kMin)) {
        return static_cast<int32_t>(kMin);
    }
    if (truncated >= static_cast<double>(kMax)) {
        return static_cast<int32_t>(kMax);
    }
    return static_cast<int32_t>(truncated);
}

} // namespace

int32_t integerValue(const QJsonValue& value) {
    if (value.isDouble()) {
        return clamped(value.toDouble());
    }
    if (value.isString()) {
        return leadingInteger(value.toString());
    }
    return 0;
}
