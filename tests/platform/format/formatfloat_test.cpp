// FormatFloat against the float patterns the system prints with, Brazilian settings.
#include "vargo/format/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

using vargo::FormatFloat;
using vargo::FormatSettings;

struct FloatCase {
    const char* name;
    const char* pattern;
    double value;
    const char* expected;
};

std::ostream& operator<<(std::ostream& os, const FloatCase& c)
{
    return os << c.name;
}

class FormatFloatTable : public ::testing::TestWithParam<FloatCase> { };

TEST_P(FormatFloatTable, PrintsExpectedText)
{
    const FloatCase& c = GetParam();
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.pattern), c.value, FormatSettings::brazilian()).toStdString(), c.expected)
        << "pattern \"" << c.pattern << "\" value " << c.value;
}

// Expected texts follow the pattern rules: integer digits beyond the pattern's
// placeholders go at the first one, "0" forces a digit, "#" only a significant
// one, decimals round half away from zero on the decimal form of the value.
const FloatCase kPatternCases[] = {
    // "###,###,##0.00": the amounts of the invoice mirrors.
    {"Amount_Zero", "###,###,##0.00", 0, "0,00"},
    {"Amount_Thousands", "###,###,##0.00", 1234.5, "1.234,50"},
    {"Amount_Negative", "###,###,##0.00", -1234.5, "-1.234,50"},
    {"Amount_BelowOne", "###,###,##0.00", 0.5, "0,50"},
    {"Amount_DecimalHalf2675", "###,###,##0.00", 2.675, "2,68"},
    {"Amount_DecimalHalf1005", "###,###,##0.00", 1.005, "1,01"},
    {"Amount_NegativeHalf", "###,###,##0.00", -2.675, "-2,68"},
    {"Amount_Millions", "###,###,##0.00", 1234567.891, "1.234.567,89"},
    {"Amount_MoreDigitsThanPattern", "###,###,##0.00", 123456789012.345, "123.456.789.012,35"},
    {"Amount_NegativeRoundsToZero", "###,###,##0.00", -0.001, "0,00"},
    {"Amount_RoundsUpACarry", "###,###,##0.00", 999999.995, "1.000.000,00"},
    {"Amount_Exact", "###,###,##0.00", 10.25, "10,25"},
    {"Amount_1e17", "###,###,##0.00", 1e17, "100.000.000.000.000.000,00"},
    {"Amount_1e18IsGeneral", "###,###,##0.00", 1e18, "1E18"},
    {"Amount_Tiny", "###,###,##0.00", 1e-300, "0,00"},
    // "#,###,##0.00" and "##,###,##0.00", "##,##0.00"
    {"Amount7_Millions", "#,###,##0.00", 1234567.891, "1.234.567,89"},
    {"Amount7_Small", "#,###,##0.00", 3.1, "3,10"},
    {"Amount8_Millions", "##,###,##0.00", 1234567.891, "1.234.567,89"},
    {"Amount5_Millions", "##,##0.00", 1234567.5, "1.234.567,50"},
    {"Amount5_Hundreds", "##,##0.00", 999.999, "1.000,00"},
    // "0", "00", "#0", "#", "#####", "#######": integers
    {"Zero_Zero", "0", 0, "0"},
    {"Zero_Rounds", "0", 1234.5, "1235"},
    {"Zero_NegativeHalf", "0", -1234.5, "-1235"},
    {"Zero_HalfUp", "0", 0.5, "1"},
    {"Zero_TwoAndHalf", "0", 2.5, "3"},
    {"Zero_NegativeBelowHalf", "0", -0.4, "0"},
    {"TwoZeros_Pads", "00", 5, "05"},
    {"TwoZeros_Wider", "00", 123, "123"},
    {"TwoZeros_Zero", "00", 0, "00"},
    {"HashZero_Zero", "#0", 0, "0"},
    {"HashZero_Rounds", "#0", 7.49, "7"},
    {"Hash_Zero", "#", 0, ""},
    {"Hash_Rounds", "#", 7.5, "8"},
    {"Hash_Negative", "#", -7.5, "-8"},
    {"Hash5_Zero", "#####", 0, ""},
    {"Hash5_Rounds", "#####", 12.5, "13"},
    {"Hash7_Zero", "#######", 0, ""},
    {"Hash7_Rounds", "#######", 1234.5, "1235"},
    {"Hash7_RoundsToZero", "#######", 0.4, ""},
    {"Hash7_NegativeRoundsToZero", "#######", -0.4, ""},
    {"Hash7_Wider", "#######", 12345678, "12345678"},
    // "000000": fixed-width codes
    {"Code_Rounds", "000000", 1234.5, "001235"},
    {"Code_Zero", "000000", 0, "000000"},
    {"Code_Negative", "000000", -7, "-000007"},
    {"Code_Wider", "000000", 1234567, "1234567"},
    // "00#.###"
    {"Mixed_Integer", "00#.###", 7, "007"},
    {"Mixed_Small", "00#.###", 0.005, "000,005"},
    {"Mixed_Rounds", "00#.###", 12.3456, "012,346"},
    {"Mixed_TrailingZerosDropped", "00#.###", 1234.5, "1234,5"},
    {"Mixed_RoundsAway", "00#.###", 0.0004, "000"},
    {"Mixed_HalfUp", "00#.###", 0.0005, "000,001"},
    // "##0.00", "###.00", "#####.00", "#0.0", "###0.000", "##,###.000"
    {"Price_Zero", "##0.00", 0, "0,00"},
    {"Price_NoGrouping", "##0.00", 1234.5, "1234,50"},
    {"Price_DecimalHalf", "##0.00", 12.345, "12,35"},
    {"Price_NegativeHalf", "##0.00", -0.005, "-0,01"},
    {"NoIntZero_Zero", "###.00", 0, ",00"},
    {"NoIntZero_Half", "###.00", 0.5, ",50"},
    {"NoIntZero_NegativeHalf", "###.00", -0.5, "-,50"},
    {"NoIntZero_Large", "###.00", 1234.5, "1234,50"},
    {"Hash5Dec_Zero", "#####.00", 0, ",00"},
    {"Hash5Dec_Half", "#####.00", 123456.785, "123456,79"},
    {"OneDecimal_Zero", "#0.0", 0, "0,0"},
    {"OneDecimal_HalfUp", "#0.0", 0.05, "0,1"},
    {"OneDecimal_Rounds", "#0.0", 12.34, "12,3"},
    {"OneDecimal_NegativeToZero", "#0.0", -0.04, "0,0"},
    {"Weight_Zero", "###0.000", 0, "0,000"},
    {"Weight_Half", "###0.000", 2.0005, "2,001"},
    {"Weight_Rounds", "###0.000", 1234.5678, "1234,568"},
    {"WeightGrouped_Thousands", "##,###.000", 1234.5, "1.234,500"},
    {"WeightGrouped_Zero", "##,###.000", 0, ",000"},
    {"WeightGrouped_BelowOne", "##,###.000", 0.5, ",500"},
    {"Weight9_Half", "#,###,###0.000", 1234567.8915, "1.234.567,892"},
    // Display formats of the commission report
    {"Credit_Positive", "#,0.00 C", 1234.5, "1.234,50 C"},
    {"Credit_Zero", "#,0.00 C", 0, "0,00 C"},
    {"Debit_Positive", "#,0.00 D", 1234.5, "1.234,50 D"},
    {"Debit_Negative", "#,0.00 D", -1234.5, "-1.234,50 D"},
    {"Signed_Positive", "#,0.00;-#,0.00", 1234.5, "1.234,50"},
    {"Signed_Negative", "#,0.00;-#,0.00", -1234.5, "-1.234,50"},
    {"Signed_Zero", "#,0.00;-#,0.00", 0, "0,00"},
    {"Signed_NegativeRoundsToZero", "#,0.00;-#,0.00", -0.001, "-0,00"},
    {"SignedWeight_Negative", "#,0.000;-#,0.000", -1234.5678, "-1.234,568"},
    {"SignedWeight_One", "#,0.000;-#,0.000", 1, "1,000"},
    {"CreditDebit_Positive", "#,0.00 \"C\";#,0.00 \"D\"", 1234.5, "1.234,50 C"},
    {"CreditDebit_Negative", "#,0.00 \"C\";#,0.00 \"D\"", -1234.5, "1.234,50 D"},
    {"CreditDebit_Zero", "#,0.00 \"C\";#,0.00 \"D\"", 0, "0,00 C"},
    {"CreditDebit_NegativeRoundsToZero", "#,0.00 \"C\";#,0.00 \"D\"", -0.001, "0,00 D"},
    {"Rate_Value", "##0.00%", 12.5, "12,50%"},
    {"Rate_Hundred", "##0.00%", 100, "100,00%"},
    {"Rate_Zero", "##0.00%", 0, "0,00%"},
    {"Count_Zero", "Total:,0", 0, "Total:0"},
    {"Count_Thousands", "Total:,0", 1234, "Total:1.234"},
    {"Count_Millions", "Total:,0", 1234567, "Total:1.234.567"},
    // The rest of the pattern language
    {"Quoted_Single", "'R$ '#,##0.00", 1234.5, "R$ 1.234,50"},
    {"Quoted_SemicolonInside", "0.0\" a;b\"", 5, "5,0 a;b"},
    {"Quoted_DigitsInside", "\"0#.,\"0", 5, "0#.,5"},
    {"Quoted_Unterminated", "0 \"kg", 5, "5 kg"},
    {"Literal_BetweenDigits", "00-00", 1234, "12-34"},
    {"Literal_BetweenForcedDigits", "00-00", 5, "00-05"},
    {"Literal_MinusBeforeLiterals", "'US$'0.00", -1.5, "-US$1,50"},
    {"Point_NoIntegerPlaceholder", ".00", 12.5, "12,50"},
    {"Point_SecondIgnored", "0.0.0", 1.25, "1,25"},
    {"Point_HiddenWithoutDecimals", "0.##", 5, "5"},
    {"Grouping_ForcedZeros", "000,000", 5, "000.005"},
    {"Grouping_CommaAfterPointIgnored", "0.0,0", 1234.5, "1234,50"},
    {"Sections_ZeroSection", "0.00;(0.00);zero", 0, "zero"},
    {"Sections_NegativeZeroIsZero", "0.00;(0.00);zero", -0.0, "zero"},
    {"Sections_ChosenBeforeRounding", "0.00;(0.00);zero", -0.001, "(0,00)"},
    {"Sections_PositiveRoundsToZero", "0.00;(0.00);zero", 0.001, "0,00"},
    {"Sections_EmptyNegativeFallsBack", "0.0;;zero", -1.25, "-1,3"},
    {"Sections_EmptyZeroFallsBack", "0.0;(0.0);", 0, "0,0"},
    {"Sections_FourthIgnored", "0;(0);z;x", 0, "z"},
    {"Sections_EmptyFirstIsGeneral", ";(0)", 5.25, "5,25"},
    {"Sections_EmptyFirstNegative", ";(0)", -5, "(5)"},
    {"Empty_IsGeneral", "", 1234.5, "1234,5"},
    {"Empty_IsGeneralNegative", "", -0.125, "-0,125"},
    {"Scientific_Plus", "0.00E+00", 1234.5, "1,23E+03"},
    {"Scientific_NegativeExponent", "0.00E+00", 0.00012345, "1,23E-04"},
    {"Scientific_Zero", "0.00E+00", 0, "0,00E+00"},
    {"Scientific_MinusFormUnsigned", "0.###E-0", 1234.5, "1,235E3"},
    {"Scientific_MinusFormNegative", "0.###e-0", 0.0015, "1,5e-3"},
    {"Scientific_TwoIntegerDigits", "00.0E+0", 5, "50,0E-1"},
    {"Scientific_NegativeValue", "0.0E+00", -25, "-2,5E+01"},
    {"Scientific_Huge", "0.00E+000", 1e300, "1,00E+300"},
    {"Letters_ArePlainText", "0 ABCD", 5, "5 ABCD"},
    {"NoPlaceholders", "abc", 5, "abc"},
};

INSTANTIATE_TEST_SUITE_P(FormatFloatPatterns, FormatFloatTable, ::testing::ValuesIn(kPatternCases),
                         [](const ::testing::TestParamInfo<FloatCase>& info) { return std::string(info.param.name); });

TEST(FormatFloat, NonFiniteValues)
{
    const FormatSettings br = FormatSettings::brazilian();
    EXPECT_EQ(FormatFloat(u"0.00"_qs, std::numeric_limits<double>::quiet_NaN(), br), u"NAN"_qs);
    EXPECT_EQ(FormatFloat(u"0.00"_qs, std::numeric_limits<double>::infinity(), br), u"INF"_qs);
    EXPECT_EQ(FormatFloat(u"0.00"_qs, -std::numeric_limits<double>::infinity(), br), u"-INF"_qs);
}

TEST(FormatFloat, UsesTheSeparatorsOfTheSettings)
{
    FormatSettings us = FormatSettings::brazilian();
    us.decimalSeparator = u'.';
    us.thousandSeparator = u',';
    EXPECT_EQ(FormatFloat(u"###,###,##0.00"_qs, 1234567.5, us), u"1,234,567.50"_qs);

    FormatSettings noGrouping = FormatSettings::brazilian();
    noGrouping.thousandSeparator = QChar();
    EXPECT_EQ(FormatFloat(u"###,###,##0.00"_qs, 1234567.5, noGrouping), u"1234567,50"_qs);
}

TEST(FormatFloat, DefaultsToTheLibrarySettings)
{
    vargo::FormatSettings& lib = vargo::libraryFormatSettings();
    const vargo::FormatSettings saved = lib;
    lib = FormatSettings::brazilian();
    EXPECT_EQ(FormatFloat(u"###,###,##0.00"_qs, 1234.5), u"1.234,50"_qs);
    lib = saved;
}

TEST(FormatFloat, NullValuesPrintAsEmptyText)
{
    const FormatSettings br = FormatSettings::brazilian();
    EXPECT_EQ(FormatFloat(u"###,###,##0.00"_qs, std::optional<double>(), br), QString());
    EXPECT_EQ(FormatFloat(u"###,###,##0.00"_qs, std::optional<double>(1234.5), br), u"1.234,50"_qs);
    EXPECT_EQ(FormatFloat(u"000000"_qs, QVariant(), br), QString());
    EXPECT_EQ(FormatFloat(u"000000"_qs, QVariant::fromValue(nullptr), br), QString());
    EXPECT_EQ(FormatFloat(u"000000"_qs, QVariant(QMetaType::fromType<double>()), br), QString());
    EXPECT_EQ(FormatFloat(u"000000"_qs, QVariant(42), br), u"000042"_qs);
    EXPECT_EQ(FormatFloat(u"#,0.00"_qs, QVariant(u"1234,5"_qs), br), u"1.234,50"_qs);
}

TEST(FormatFloat, BadTextInAVariantRaisesConvertError)
{
    try {
        FormatFloat(u"0.00"_qs, QVariant(u"abc"_qs), FormatSettings::brazilian());
        FAIL() << "no error raised";
    } catch (const vargo::EConvertError& e) {
        EXPECT_EQ(e.message(), u"'abc' is not a valid floating point value"_qs);
    }
}

TEST(FormatFloat, LongPatternsStayLinear)
{
    // A pattern of many placeholders must neither crash nor blow up.
    const QString pattern = QString(5000, u'#') + u'.' + QString(5000, u'0');
    const QString text = FormatFloat(pattern, 1.5, FormatSettings::brazilian());
    EXPECT_EQ(text.size(), 1 + 1 + 5000);
    EXPECT_TRUE(text.startsWith(u"1,5000"_qs));
}

} // namespace
