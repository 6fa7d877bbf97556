// General number text and reading numbers back, Brazilian settings.
#include "vargo/format/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using vargo::FloatToStr;
using vargo::FormatSettings;
using vargo::StrToFloat;
using vargo::TryStrToFloat;

struct GeneralCase {
    const char* name;
    double value;
    const char* expected;
};

class FloatToStrTable : public ::testing::TestWithParam<GeneralCase> { };

TEST_P(FloatToStrTable, PrintsGeneralNumberText)
{
    const GeneralCase& c = GetParam();
    EXPECT_EQ(FloatToStr(c.value, FormatSettings::brazilian()).toStdString(), c.expected);
}

const GeneralCase kGeneralCases[] = {
    {"Zero", 0, "0"},
    {"NegativeZero", -0.0, "0"},
    {"Integer", 100, "100"},
    {"Decimal", 1234.5, "1234,5"},
    {"NegativeBelowOne", -0.5, "-0,5"},
    {"DecimalHalfKept", 2.675, "2,675"},
    {"BinaryNoiseDropped", 0.1 + 0.2, "0,3"},
    {"Third", 1.0 / 3.0, "0,333333333333333"},
    {"FifteenDigitInteger", 999999999999999.0, "999999999999999"},
    {"SixteenDigitsIsScientific", 1e15, "1E15"},
    {"LargeRounded", 123456789012345678.0, "1,23456789012346E17"},
    {"LargeNegative", -1e20, "-1E20"},
    {"SmallestFixed", 1e-5, "0,00001"},
    {"BelowSmallestFixed", 1.5e-7, "1,5E-7"},
    {"NegativeExponent", 9.9e-6, "9,9E-6"},
    {"Commission", 0.75, "0,75"},
    {"AgentCode", 1520, "1520"},
    {"RoundsAtFifteenDigits", 0.9999999999999999, "1"},
    // 15 digits would round past the largest double; the shortest digits stay.
    {"LargestDouble", -1.7976931348623157e308, "-1,7976931348623157E308"},
    {"BelowLargestDouble", 1.79769313486231e308, "1,79769313486231E308"},
};

INSTANTIATE_TEST_SUITE_P(FloatToStrGeneral, FloatToStrTable, ::testing::ValuesIn(kGeneralCases),
                         [](const ::testing::TestParamInfo<GeneralCase>& info) { return std::string(info.param.name); });

TEST(FloatToStr, NonFinite)
{
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN(), FormatSettings::brazilian()), u"NAN"_qs);
    EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity(), FormatSettings::brazilian()), u"-INF"_qs);
}

struct ReadCase {
    const char* name;
    const char* text;
    double expected;
};

class StrToFloatValid : public ::testing::TestWithParam<ReadCase> { };

TEST_P(StrToFloatValid, ReadsTheNumber)
{
    const ReadCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(StrToFloat(text, FormatSettings::brazilian()), c.expected);
    double value = -99;
    EXPECT_TRUE(TryStrToFloat(text, value, FormatSettings::brazilian()));
    EXPECT_EQ(value, c.expected);
}

const ReadCase kValidTexts[] = {
    {"Integer", "42", 42},
    {"Decimal", "1234,5", 1234.5},
    {"Blanks", "  -1,5 ", -1.5},
    {"PlusSign", "+7", 7},
    {"LeadingSeparator", ",5", 0.5},
    {"TrailingSeparator", "5,", 5},
    {"Exponent", "1,5E3", 1500},
    {"LowerExponentSigned", "25e-1", 2.5},
    {"Underflow", "1e-400", 0},
    {"LongUnderflow",
     "0,"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
     0},
    {"ManyDigits", "0,1000000000000000055511151231257827", 0.1},
};

INSTANTIATE_TEST_SUITE_P(StrToFloatText, StrToFloatValid, ::testing::ValuesIn(kValidTexts),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

class StrToFloatInvalid : public ::testing::TestWithParam<const char*> { };

TEST_P(StrToFloatInvalid, RaisesConvertErrorNamingTheText)
{
    const QString text = QString::fromUtf8(GetParam());
    try {
        StrToFloat(text, FormatSettings::brazilian());
        FAIL() << "no error for '" << GetParam() << "'";
    } catch (const vargo::EConvertError& e) {
        EXPECT_EQ(e.message(), u"'"_qs + text + u"' is not a valid floating point value"_qs);
        EXPECT_STREQ(e.what(), e.message().toStdString().c_str());
    }
    double value = -99;
    EXPECT_FALSE(TryStrToFloat(text, value, FormatSettings::brazilian()));
    EXPECT_EQ(value, -99);
}

INSTANTIATE_TEST_SUITE_P(StrToFloatBadText, StrToFloatInvalid,
                         ::testing::Values("abc", "", "   ", "1.234,5", "1,2,3", "1e", "1e+", "1e400", "--1", "+", ",",
                                           "1 2", "12abc", "0x10", "inf", "nan", "1,5 kg", "١٢"));

TEST(StrToFloat, UsesTheSettingsDecimalSeparator)
{
    FormatSettings us = FormatSettings::brazilian();
    us.decimalSeparator = u'.';
    EXPECT_EQ(StrToFloat(u"1234.5"_qs, us), 1234.5);
    EXPECT_THROW(StrToFloat(u"1234,5"_qs, us), vargo::EConvertError);
}

TEST(StrToFloat, ReadsBackTheGeneralText)
{
    // Values with at most 15 significant digits survive text and back exactly.
    const double values[] = {0,
                             1,
                             -1,
                             0.1,
                             2.675,
                             1234.56,
                             -98765.4321,
                             1e-5,
                             1.5e-7,
                             1e15,
                             123456789012345.0,
                             1.25e300,
                             -4.9e-300,
                             1.7976931348623157e308};
    for (double v : values) {
        const QString text = FloatToStr(v, FormatSettings::brazilian());
        EXPECT_EQ(StrToFloat(text, FormatSettings::brazilian()), v) << text.toStdString();
    }
}

} // namespace
