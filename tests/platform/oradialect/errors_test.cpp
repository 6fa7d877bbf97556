// Malformed SQL and unsupported constructs give a TranslateError naming the
// problem and its offset, never a statement that means something else.
#include "library_statements.h"
#include "support.h"

#include <gtest/gtest.h>

using namespace oratest;

namespace {

struct Case {
    const char* name;
    const char* sql;
    int position;
    const char* message; // part of what()
};

const Case kCases[] = {
    {"MissingExpression", "select a from t where", 21, "expected an expression"},
    {"TrailingComma", "select a, from t", 10, "expected an expression"},
    {"UnterminatedString", "select 'abc from dual", 7, "unterminated string"},
    {"UnterminatedComment", "select 1 /* x from dual", 9, "unterminated comment"},
    {"UnbalancedParenthesis", "select (a from t", 10, "expected ')'"},
    {"UnknownCharacter", "select a ? b from t", 9, "unexpected character"},
    {"TwoStatements", "select 1 from dual; select 2 from dual", 20, "after the end of the statement"},
    {"UnknownFunction", "select foo(1) from dual", 7, "unsupported function FOO"},
    {"WrongArgumentCount", "select nvl(1) from dual", 7, "NVL"},
    {"Cast", "select cast(a as number) from t", 7, "CAST"},
    {"ConnectBy", "select a from t connect by prior a = b", 16, "CONNECT BY"},
    {"ForUpdate", "select a from t for update", 16, "FOR UPDATE"},
    {"WithFunction", "with function f(x number) return number is begin return x; end; select f(1) from dual", 5,
     "WITH FUNCTION"},
    {"OuterMarkerInsideOr", "select 1 from a, b where a.x = b.x(+) or b.y = 1", 25, "(+) in a condition with OR"},
    {"OuterMarkerWithAnsiJoin", "select 1 from a join b on a.x = b.x, c where c.y(+) = a.y", 45, "ANSI JOIN"},
    {"OuterMarkerInSelectList", "select b.x(+) from a, b", 7, "(+) is allowed only in WHERE"},
    {"OuterMarkerUnqualified", "select 1 from a, b where x(+) = b.y", 25, "without table qualifier"},
    {"OuterJoinCycle", "select 1 from a, b where a.x(+) = b.x and b.y(+) = a.y", 0, "cycle"},
    {"RownumGreaterThan", "select a from t where rownum > 5", 22, "ROWNUM condition"},
    {"RownumFilterWithStarOverJoin", "select * from a, b where a.y = b.y and rownum <= 2 order by a.x", 7, "several tables"},
    {"RownumWithStar", "select rownum, t.* from t", 15, "ROWNUM together with *"},
    {"DeclareBlock", "declare x number; begin null; end;", 0, "DECLARE"},
    {"AssignmentInBlock", "begin x := 1; end;", 8, "assignment"},
    {"SelectIntoInBlock", "begin select 1 into x from dual; end;", 15, "SELECT ... INTO"},
    {"Sequence", "select s.nextval from dual", 9, "sequence"},
    {"Empty", "   ", 3, "statement"},
};

class Errors : public ::testing::TestWithParam<Case> { };

TEST_P(Errors, RaiseWithPosition)
{
    const Case& c = GetParam();
    vargo::ora::Translator t;
    try {
        const auto& r = t.translate(c.sql);
        FAIL() << "translated to: " << r.statements.at(0);
    } catch (const vargo::ora::TranslateError& e) {
        EXPECT_EQ(e.position(), c.position) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(OraDialect, Errors, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(OraRuntimeErrors, DivisionByZeroFailsAsInOracle)
{
    Db db;
    try {
        db.oracle("select 1 / (2 - 2) from dual");
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("ORA-01476"), std::string::npos) << e.what();
    }
}

TEST(OraRuntimeErrors, InvalidNumberAndDate)
{
    Db db;
    EXPECT_THROW(db.oracle("select to_number('12x') from dual"), std::runtime_error);
    EXPECT_THROW(db.oracle("select to_date('31/02/2024', 'DD/MM/YYYY') from dual"), std::runtime_error);
    EXPECT_THROW(db.oracle("select to_date('2024-13-01', 'YYYY-MM-DD') from dual"), std::runtime_error);
}

TEST(OraRuntimeErrors, MisspeltQuotedColumnIsNotAText)
{
    Db db;
    db.exec("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1);");
    EXPECT_THROW(db.oracle("select \"B\" from t"), std::runtime_error);
}

TEST(OraRobustness, DeepNestingIsRefusedNotACrash)
{
    vargo::ora::Translator t;
    const std::string parens = "select " + std::string(100000, '(') + "1" + std::string(100000, ')') + " from dual";
    EXPECT_THROW(t.translate(parens), vargo::ora::TranslateError);
    std::string chain = "select 1";
    for (int i = 0; i < 100000; ++i)
        chain += " + 1";
    EXPECT_THROW(t.translate(chain + " from dual"), vargo::ora::TranslateError);
    EXPECT_THROW(t.translate("select " + std::string(100000, '-') + "1 from dual"), vargo::ora::TranslateError);
    std::string subqueries = "select 1 from dual";
    for (int i = 0; i < 2000; ++i)
        subqueries = "select * from (" + subqueries + ")";
    EXPECT_THROW(t.translate(subqueries), vargo::ora::TranslateError);
    // Ordinary depth still translates.
    std::string fine = "select 1";
    for (int i = 0; i < 300; ++i)
        fine += " + 1";
    EXPECT_NO_THROW(t.translate(fine + " from dual"));
}

TEST(OraRobustness, EveryPrefixOfALongStatementTranslatesOrFailsCleanly)
{
    const std::string sql = oratest::readDataFile("deductions_full.sql");
    vargo::ora::Translator t;
    size_t failures = 0;
    for (size_t n = 0; n < sql.size(); n += 397) {
        try {
            t.translate(sql.substr(0, n));
        } catch (const vargo::ora::TranslateError& e) {
            ++failures;
            EXPECT_GE(e.position(), 0);
            EXPECT_LE(size_t(e.position()), n);
        }
    }
    EXPECT_GT(failures, 0u);
}

TEST(OraCache, FailedTranslationIsNotCachedAndRetriesFail)
{
    vargo::ora::Translator t;
    EXPECT_THROW(t.translate("select from"), vargo::ora::TranslateError);
    EXPECT_THROW(t.translate("select from"), vargo::ora::TranslateError);
}

} // namespace
