// The one reading of a whole number from a text: server list replies and
// measurement times, and (beginning with a digit) stored rows' ports, saved
// server ids and picker indexes.
#include "App/Source/Models/LeadingInteger.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(LeadingInteger, ReadsBlanksSignAndDigitsAndClampsBeyondThirtyTwoBits) {
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        // digits, and what follows them
        {"443", 443},
        {"1700000000", 1700000000},
        {"00012", 12},
        {"12ab", 12},
        {"9abc", 9},
        {"7 ", 7},
        {"1.9", 1},
        // no leading digits
        {"", 0},
        {"x7", 0},
        {"abc1194", 0},
        {"-", 0},
        {"+", 0},
        {"+-5", 0},
        {"- 5", 0},
        // blanks and sign
        {"  +80", 80},
        {"  -12x", -12},
        {"\t\n 17", 17},
        {"-5", -5},
        {"-0", 0},
        // only ASCII digits count
        {"\u0663", 0},
        {"12\u06634", 12},
        {"\uff17", 0},
        // the 32-bit range and beyond
        {"2147483647", kMax},
        {"2147483648", kMax},
        {"99999999999", kMax},
        {"99999999999999999999", kMax},
        {"-2147483648", kMin},
        {"-2147483649", kMin},
        {"-99999999999999999999", kMin},
        {"0000000000000000000000042", 42},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(leadingInteger(QString::fromUtf8(each.text)), each.expected) << each.text;
    }
}

TEST(LeadingInteger, DigitsOnlyWhenTheTextMustBeginWithOne) {
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"443", 443}, {"12ab", 12}, {"", 0},       {" 7", 0}, {"+7", 0},
        {"-5", 0},    {"x7", 0},    {"\u0667", 0}, {"7 ", 7}, {"99999999999", kMax},
        {"0", 0},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(leadingDigits(QString::fromUtf8(each.text)), each.expected) << each.text;
    }
}

} // namespace
