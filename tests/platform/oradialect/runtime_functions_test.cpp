// The ORA_* runtime functions through translated expressions: formats,
// rounding on decimal digits, text functions on UTF-8 characters, NULLs.
#include "test_support.h"

#include <gtest/gtest.h>

using namespace oratest;

namespace {

struct Case {
    const char* name;
    const char* expr;  // an Oracle expression, selected from DUAL
    Binds binds;
    const char* value; // rendered result
};

const double kDate = days(2025, 1, 5, 8, 30, 15); // a Sunday

const Case kCases[] = {
    {"RoundHalfAwayFromZero", "round(-2.675, 2)", {}, "-2.68"},
    {"RoundBinaryUnfriendly", "round(0.285, 2)", {}, "0.29"},
    {"RoundSumOfDecimals", "round(0.1 + 0.2, 15)", {}, "0.3"},
    {"RoundComputedHalf", "round(4.35 * 100 / 1000, 2)", {}, "0.44"},
    {"TextOfComputedValue", "7 * 0.1 || '|' || (0.1 + 0.2)", {}, ".7|.3"},
    {"RoundNegativePlaces", "round(1250, -2)", {}, "1300"},
    {"RoundThreePlaces", "round(1.0005, 3)", {}, "1.001"},
    {"TruncDoesNotRound", "trunc(1.999, 2)", {}, "1.99"},
    {"RoundNull", "round(null, 2)", {}, "NULL"},
    {"RoundDateToDay", "to_char(round(:d), 'DD/MM/YYYY HH24:MI')", {{":d", kDate}}, "05/01/2025 00:00"},
    {"TruncDateToYear", "to_char(trunc(:d, 'YYYY'), 'DD/MM/YYYY')", {{":d", kDate}}, "01/01/2025"},
    {"ToCharMaskLiteralAndNames", "to_char(:d, 'DD \"de\" MON YYYY, DY')", {{":d", kDate}}, "05 de JAN 2025, DOM"},
    {"ToCharTwelveHour", "to_char(:d + 0.5, 'HH:MI AM')", {{":d", kDate}}, "08:30 PM"},
    {"ToCharNumberOverflow", "to_char(123456, '9999')", {}, "#####"},
    {"ToCharNegativeMask", "to_char(-1234.567, '999G999D99')", {}, "  -1.234,57"},
    {"ToCharZeroWithNines", "to_char(0, '999')", {}, "   0"},
    {"ToCharLeadingZeroPosition", "to_char(5, '9909')", {}, "   05"},
    {"ToCharNullDate", "to_char(null, 'DD/MM/YYYY')", {}, "NULL"},
    {"ToCharOfText", "to_char('abc')", {}, "abc"},
    {"ToCharInteger", "to_char(:n)", {{":n", 1234.0}}, "1234"},
    {"ToDateDefaultFormat", "to_char(to_date('07/08/2023'), 'YYYY-MM-DD')", {}, "2023-08-07"},
    {"ToDateOfDateValue", "to_date(:d) - :d", {{":d", kDate}}, "0"},
    {"ToNumberComma", "to_number('1,25') * 4", {}, "5"},
    {"ToNumberWithNlsMask", "to_number('1.234,50', '9G999D99') * 2", {}, "2469"},
    {"ToNumberWithLiteralMask", "to_number('1,234.5', '9,999.9')", {}, "1234.5"},
    {"ToNumberBlank", "to_number(' 7 ')", {}, "7"},
    {"AddMonthsEndOfMonth", "to_char(add_months(to_date('31/01/2024', 'DD/MM/YYYY'), 1), 'DD/MM/YYYY')", {},
     "29/02/2024"},
    {"LastDay", "to_char(last_day(to_date('10/02/2023', 'DD/MM/YYYY')), 'DD')", {}, "28"},
    {"MonthsBetween", "months_between(to_date('15/03/2024', 'DD/MM/YYYY'), to_date('15/01/2024', 'DD/MM/YYYY'))", {},
     "2"},
    {"SubstrNullLength", "substr('abc', 1, null)", {}, "NULL"},
    {"SubstrZeroLength", "substr('abc', 1, 0)", {}, "NULL"},
    {"SubstrOfNumber", "substr(12345, 2, 3)", {}, "234"},
    {"InstrBackwardOccurrence", "instr('a-b-c-d', '-', -1, 2)", {}, "4"},
    {"UpperNumber", "upper(1.5)", {}, "1.5"},
    {"InitCap", "initcap('joão da SILVA')", {}, "João Da Silva"},
    {"LpadMultiCharPad", "lpad('x', 6, 'ab')", {}, "ababax"},
    {"RpadUtf8", "rpad('ç', 3, 'ã')", {}, "çãã"},
    {"ReplaceRemoves", "replace('a.b.c', '.')", {}, "abc"},
    {"ReplaceToEmptyIsNull", "replace('..', '.', '')", {}, "NULL"},
    {"LtrimAllGivesNull", "ltrim('xxx', 'x')", {}, "NULL"},
    {"TrimLeadingFrom", "trim(leading '0' from '000120')", {}, "120"},
    {"TrimTrailingFrom", "trim(trailing from '  a  ') || '|'", {}, "  a|"},
    {"LengthOfNumber", "length(-12.5)", {}, "5"},
    {"ModDecimal", "mod(5.2, 0.1)", {}, "0"},
    {"ModNegativeDivisor", "mod(7, -3)", {}, "1"},
    {"CeilFloor", "ceil(1.2) || floor(-1.2)", {}, "2-2"},
    {"Power", "power(2, 10)", {}, "1024"},
    {"SignNegative", "sign(-0.001)", {}, "-1"},
    {"Chr", "chr(65) || chr(231)", {}, "Aç"},
    {"Extract", "extract(year from :d) || '-' || extract(month from :d) || '-' || extract(day from :d) || ' ' || "
                "extract(hour from :d)", {{":d", kDate}}, "2025-1-5 8"},
    {"TranslateMapsAndDrops", "translate('Ação-Já!', 'ÇÃÁçãá-!', 'CAAcaa')", {}, "AcaoJa"},
    {"TranslateNullTo", "translate('abc', 'b', null)", {}, "NULL"},
    {"Ascii", "ascii('ç') || '/' || ascii('A')", {}, "231/65"},
    {"NullIf", "nvl(nullif(1, 1), 9) || nullif('a', 'b')", {}, "9a"},
    {"ConcatFunction", "concat('a', null)", {}, "a"},
    {"Nvl2", "nvl2(null, 'a', 'b') || nvl2(1, 'a', 'b')", {}, "ba"},
    {"GreatestText", "greatest('abc', 'abd', 'ab')", {}, "abd"},
    {"CaseSimpleForm", "case 2 when 1 then 'um' when 2 then 'dois' end", {}, "dois"},
    {"CaseWithoutElseIsNull", "case when 1 = 2 then 'x' end", {}, "NULL"},
    {"UnaryMinusAndPrecedence", "-2 * 3 + 10 / 4", {}, "-3.5"},
};

class Functions : public ::testing::TestWithParam<Case> {};

TEST_P(Functions, ReturnOracleValue)
{
    const Case& c = GetParam();
    Db db;
    const std::string sql = std::string("select ") + c.expr + " from dual";
    Rows rows;
    try {
        rows = db.oracle(sql, c.binds);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(0), c.value) << db.translator().translate(sql).statements.back();
}

INSTANTIATE_TEST_SUITE_P(OraDialect, Functions, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

} // namespace
