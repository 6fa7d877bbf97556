// The ORA_* runtime functions through translated expressions: formats,
// rounding on decimal digits, text functions on UTF-8 characters, NULLs.
#include "support.h"

#include <gtest/gtest.h>

using namespace oratest;

namespace {

struct Case {
    const char* name;
    const char* expr; // an Oracle expression, selected from DUAL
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
    {"AddMonthsEndOfMonth", "to_char(add_months(to_date('31/01/2024', 'DD/MM/YYYY'), 1), 'DD/MM/YYYY')", {}, "29/02/2024"},
    {"LastDay", "to_char(last_day(to_date('10/02/2023', 'DD/MM/YYYY')), 'DD')", {}, "28"},
    {"MonthsBetween", "months_between(to_date('15/03/2024', 'DD/MM/YYYY'), to_date('15/01/2024', 'DD/MM/YYYY'))", {}, "2"},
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
    {"Extract",
     "extract(year from :d) || '-' || extract(month from :d) || '-' || extract(day from :d) || ' ' || "
     "extract(hour from :d)",
     {{":d", kDate}},
     "2025-1-5 8"},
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

class Functions : public ::testing::TestWithParam<Case> { };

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

// Arguments at the edges: integer limits, infinities, huge or negative
// lengths and positions, dates outside 0001-9999, results past the 4000 bytes
// of a SQL VARCHAR2. Each gives Oracle's value or Oracle's error, never a
// crash, undefined behaviour or a runaway allocation (the sanitizer build
// runs these too).
struct EdgeCase {
    const char* name;
    const char* expr; // selected from DUAL
    const char* value; // rendered result, or the ORA code of the expected error
};

const EdgeCase kEdgeCases[] = {
    {"ModSmallestIntegerByMinusOne", "mod(-9223372036854775808, -1)", "0"},
    {"ModLargestIntegerByMinusOne", "mod(9223372036854775807, -1)", "0"},
    {"ModSmallestIntegerByThree", "mod(-9223372036854775808, 3)", "-2"},
    {"ModHugeQuotientIsExact", "mod(1e20, 3)", "1"},
    {"ModNegativeByDecimal", "mod(-7, 2.5)", "-2"},
    {"ModOverflowedArgument", "mod(1e308 * 10, 3)", "ORA-01426"},
    {"RoundHugePlacesKeepsValue", "round(1.25, 1e12)", "1.25"},
    {"RoundHugeNegativePlacesIsZero", "round(123.5, -1e12)", "0"},
    {"TruncPlacesBeyondInt", "trunc(2.5, 4294967296)", "2.5"},
    {"RoundInfinity", "round(1e308 * 10)", "ORA-01426"},
    {"ToNumberNan", "to_number('nan')", "ORA-01722"},
    {"ToNumberInfinity", "to_number('inf')", "ORA-01722"},
    {"ToNumberOverflow", "to_number('1e999')", "ORA-01426"},
    {"ToNumberUnderflowIsZero", "to_number('1e-999')", "0"},
    {"PowerOverflow", "power(10, 400)", "ORA-01426"},
    {"PowerNegativeBaseFraction", "power(-8, 0.5)", "ORA-01428"},
    {"SubstrHugePosition", "substr('abc', 1e20)", "NULL"},
    {"SubstrHugeNegativePosition", "substr('abc', -1e20)", "NULL"},
    {"SubstrSmallestIntegerPosition", "substr('abc', -9223372036854775808)", "NULL"},
    {"SubstrHugeLength", "substr('abc', 2, 1e20)", "bc"},
    {"SubstrLargestIntegers", "substr('abc', 9223372036854775807, 9223372036854775807)", "NULL"},
    {"SubstrHugeNegativeLength", "substr('abc', 1, -1e20)", "NULL"},
    {"InstrHugePosition", "instr('abcabc', 'c', 1e20)", "0"},
    {"InstrHugeNegativePosition", "instr('abcabc', 'c', -1e20)", "0"},
    {"InstrSmallestIntegerPosition", "instr('abcabc', 'c', -9223372036854775808)", "0"},
    {"InstrHugeOccurrence", "instr('abcabc', 'c', 1, 1e20)", "0"},
    {"InstrZeroOccurrence", "instr('abc', 'c', 1, 0)", "ORA-01428"},
    {"RpadHugeWidthStopsAtVarchar2Limit", "length(rpad('x', 500000000, 'y'))", "4000"},
    {"LpadHugeWidthKeepsTheText", "substr(lpad('abc', 1e30, '-'), 3997)", "-abc"},
    {"RpadMultiByteStopsAt4000Bytes", "length(rpad('ç', 5000, 'ã'))", "2000"},
    {"LpadNegativeHugeWidth", "lpad('x', -1e30)", "NULL"},
    {"RpadLargestInteger", "length(rpad('x', 9223372036854775807))", "4000"},
    {"ConcatAt4000Bytes", "length(rpad('x', 3999, 'x') || 'y')", "4000"},
    {"ConcatPast4000Bytes", "rpad('x', 4000, 'x') || 'y'", "ORA-01489"},
    {"ConcatFunctionPast4000Bytes", "concat(rpad('x', 4000, 'x'), 'y')", "ORA-01489"},
    {"ReplacePast4000Bytes", "replace(rpad('x', 4000, 'x'), 'x', 'xx')", "ORA-01489"},
    {"ChrHuge", "chr(1e20)", "ORA-01428"},
    {"ChrNegative", "chr(-1)", "ORA-01428"},
    {"ChrSurrogate", "chr(55296)", "ORA-01428"},
    {"AddMonthsPastYear9999", "add_months(to_date('31/12/9999', 'DD/MM/YYYY'), 1)", "ORA-01841"},
    {"AddMonthsBeforeYear1", "add_months(to_date('15/01/0001', 'DD/MM/YYYY'), -1)", "ORA-01841"},
    {"AddMonthsHuge", "add_months(to_date('15/01/2024', 'DD/MM/YYYY'), 1e20)", "ORA-01841"},
    {"AddMonthsToLastMonth", "to_char(add_months(to_date('31/01/9999', 'DD/MM/YYYY'), 11), 'DD/MM/YYYY')", "31/12/9999"},
    {"FirstDayOfYear1", "to_char(to_date('01/01/0001', 'DD/MM/YYYY'), 'DD/MM/YYYY')", "01/01/0001"},
    {"YearZero", "to_date('01/01/0000', 'DD/MM/YYYY')", "ORA-01841"},
    {"DayAfter9999", "to_char(to_date('31/12/9999 23:59:59', 'DD/MM/YYYY HH24:MI:SS') + 1, 'YYYY')", "ORA-01841"},
    {"ToCharHugeDate", "to_char(1e300, 'DD/MM/YYYY')", "ORA-01841"},
    {"ToCharNegativeHugeDate", "to_char(-1e9, 'YYYY')", "ORA-01841"},
    {"TruncHugeDate", "trunc(1e300, 'MM')", "ORA-01841"},
    {"RoundLastYearUp", "round(to_date('01/12/9999', 'DD/MM/YYYY'), 'YYYY')", "ORA-01841"},
    {"LastDayHugeDate", "last_day(1e15)", "ORA-01841"},
    {"ExtractHugeDate", "extract(year from 1e300)", "ORA-01841"},
    {"MonthsBetweenHugeDate", "months_between(1e300, 0)", "ORA-01841"},
    {"ToCharDateMaskOverflowingBuffer", "to_char(0, rpad('DAY', 3999, 'DAY'))", "ORA-01801"},
    {"LikeManyWildcardsOnLongText",
     "case when rpad('a', 200, 'a') like '%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%b' then 1 else 0 end", "0"},
    {"LikeBacktracksToLastWildcard", "case when 'abcabd' like '%ab_' and 'xaab' like '_%a_' then 1 else 0 end", "1"},
    {"LikeEscapedWildcards",
     "case when 'a%_b' like 'a\\%\\_b' escape '\\' and 'axxb' not like 'a\\%\\_b' escape '\\' "
     "then 1 else 0 end",
     "1"},
    {"LikeDanglingEscape", "case when 'a' like 'a\\' escape '\\' then 1 end", "ORA-01424"},
};

class EdgeArguments : public ::testing::TestWithParam<EdgeCase> { };

TEST_P(EdgeArguments, GiveOracleValueOrError)
{
    const EdgeCase& c = GetParam();
    Db db;
    const std::string sql = std::string("select ") + c.expr + " from dual";
    const bool wantsError = std::string(c.value).rfind("ORA-", 0) == 0;
    try {
        const Rows rows = db.oracle(sql);
        ASSERT_EQ(rows.size(), 1u);
        if (wantsError)
            ADD_FAILURE() << "no error, got " << rows[0].at(0);
        else
            EXPECT_EQ(rows[0].at(0), c.value) << db.translator().translate(sql).statements.back();
    } catch (const std::exception& e) {
        EXPECT_TRUE(wantsError) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.value), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(OraDialect, EdgeArguments, ::testing::ValuesIn(kEdgeCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& i) { return std::string(i.param.name); });

} // namespace
