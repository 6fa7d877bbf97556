// The numeric edit's own number formatting.
#include "numedit_format_p.h"

#include <gtest/gtest.h>

#include <limits>

using vargo::forms::detail::formatFixed;
using vargo::forms::detail::formatNumber;

namespace {

TEST(NumEditFormat, FixedAndNumberForms)
{
    struct Case {
        const char* name;
        long double value;
        int decimals;
        const char* fixed;
        const char* number;
    };
    const Case cases[] = {
        {"plain", 1234.5L, 2, "1234,50", "1.234,50"},
        {"zero", 0, 2, "0,00", "0,00"},
        {"no decimals", 12, 0, "12", "12"},
        {"negative millions", -1234567.891L, 2, "-1234567,89", "-1.234.567,89"},
        {"half rounds away from zero", 0.125L, 2, "0,13", "0,13"},
        {"negative half", -0.5L, 0, "-1", "-1"},
        {"decimal digits, not binary, decide", 1.005L, 2, "1,01", "1,01"},
        {"carry into a new digit", 999.995L, 2, "1000,00", "1.000,00"},
        {"tiny negative shows no minus", -0.001L, 2, "0,00", "0,00"},
        {"tiny", 1e-20L, 4, "0,0000", "0,0000"},
        {"three digits no group", 999, 1, "999,0", "999,0"},
        {"big", 123456789012345678.0L, 0, "123456789012345678", "123.456.789.012.345.678"},
        {"past the precision pads zeros", 1e20L, 0, "100000000000000000000", "100.000.000.000.000.000.000"},
        {"nan", std::numeric_limits<long double>::quiet_NaN(), 2, "0,00", "0,00"},
        {"infinity", std::numeric_limits<long double>::infinity(), 1, "0,0", "0,0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatFixed(c.value, c.decimals, u','), QString::fromUtf8(c.fixed)) << c.name;
        EXPECT_EQ(formatNumber(c.value, c.decimals, u',', u'.'), QString::fromUtf8(c.number)) << c.name;
    }
}

TEST(NumEditFormat, SeparatorsAreTheCallers)
{
    EXPECT_EQ(formatNumber(1234567.5L, 1, u'.', u','), "1,234,567.5");
    EXPECT_EQ(formatFixed(1234567.5L, 1, u'.'), "1234567.5");
}

} // namespace
