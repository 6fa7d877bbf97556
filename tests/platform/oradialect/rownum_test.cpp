// ROWNUM as Oracle assigns it: to the rows of its own query block that pass
// the WHERE clause, before that block's ORDER BY.
#include "support.h"

#include <gtest/gtest.h>

#include <set>

using namespace oratest;

namespace {

const char* const kFixture = R"(
CREATE TABLE ITEM (ID INTEGER, NOME TEXT, V REAL, G TEXT);
INSERT INTO ITEM VALUES (1, 'c', 10, 'A'), (2, 'a', 20, 'A'), (3, 'b', 30, 'B'), (4, 'd', 40, 'B'), (5, 'e', NULL, 'B');
)";

struct Case {
    const char* name;
    const char* sql;
    const char* rows;
    Binds binds = {};
};

const Case kCases[] = {
    {"FirstRowsFilter", "select count(*) from (select id from item where rownum <= 3)", "[3]\n"},
    {"LessThan", "select count(*) from (select id from item where v > 10 and rownum < 3)", "[2]\n"},
    {"EqualsOneWithOrderByOfSameBlock",
     // Oracle takes one row first and sorts afterwards: the row is the first
     // one produced, not the smallest name.
     "select nome from item where v > 15 and rownum = 1 order by nome", "[a]\n"},
    {"ZeroRows", "select count(*) from (select id from item where rownum <= 0)", "[0]\n"},
    {"BoundByParameter", "select count(*) from (select id from item where rownum <= :n)", "[2]\n", {{":n", 2.7}}},
    {"LessThanParameter", "select count(*) from (select id from item where :n > rownum)", "[2]\n", {{":n", 3LL}}},
    {"NegativeOrNullParameter",
     "select count(*) from (select id from item where rownum <= :n) union all "
     "select count(*) from (select id from item where rownum <= :m)",
     "[0]\n[0]\n",
     {{":n", -4LL}}},
    {"ParameterAndLiteralTakeTheSmaller",
     "select count(*) from (select id from item where rownum <= :n and rownum < 3)",
     "[2]\n",
     {{":n", 4LL}}},
    {"LimitBeforeOrderByOfSameBlock", "select nome from item where rownum <= 2 order by nome desc", "[c]\n[a]\n"},
    {"LimitedViewSortedOutside", "select * from (select nome from item where rownum <= 2) order by nome desc", "[c]\n[a]\n"},
    {"LimitedJoinViewSortedOutside",
     "select x.nome from (select a.nome from item a, item b where a.id = b.id and rownum <= 2) x order by 1 desc",
     "[c]\n[a]\n"},
    {"FilterBeforeOrderByOverJoin",
     "select a.nome from item a, item b where a.id = b.id and rownum <= 2 order by a.nome desc", "[c]\n[a]\n"},
    {"NumberedJoinWithCorrelatedSubquery",
     "select a.id, (select count(*) from item c where c.g = a.g) n, rownum r from item a, item b "
     "where a.id = b.id and a.id <= 2 order by a.id",
     "[1|2|1]\n[2|2|2]\n"},
    {"NumberedJoinGrouped",
     "select a.g, count(*), max(rownum) from item a, item b where a.id = b.id and rownum <= 4 group by a.g order by 1",
     "[A|2|2]\n[B|2|4]\n"},
    {"AlwaysTrueCondition", "select count(*) from item where rownum > 0 and rownum >= 1", "[5]\n"},
    {"ParameterWithOrderByOfSameBlock",
     "select nome from item where rownum <= :n order by nome desc",
     "[c]\n[a]\n",
     {{":n", 2LL}}},
    {"NumberedBeforeOrderBy", "select rownum, t.nome from item t where t.v is not null order by t.nome",
     "[2|a]\n[3|b]\n[1|c]\n[4|d]\n"},
    {"NumberedAfterWhere", "select t.id, rownum rn from item t where t.id > 2 order by t.id", "[3|1]\n[4|2]\n[5|3]\n"},
    {"InsideExpressionsAndWindowAggregates",
     "SELECT T.ID, DECODE(ROWNUM, 1, T.V + 1000, T.V) X, "
     "SUM(DECODE(ROWNUM, 1, T.V + 1000, T.V)) OVER (PARTITION BY T.G) S "
     "FROM (SELECT * FROM ITEM WHERE V IS NOT NULL) T WHERE T.V > 0 ORDER BY T.ID",
     "[1|1010|1030]\n[2|20|1030]\n[3|30|70]\n[4|40|70]\n"},
    {"OwnCounterPerQueryBlock",
     "select x.id, x.r1, rownum r2 from (select id, rownum r1 from item where id >= 3) x where x.id <> 4 order by x.id",
     "[3|1|1]\n[5|3|2]\n"},
    {"InSubqueryBlock", "select nome from item where id = (select max(id) from item where rownum <= 2)", "[a]\n"},
    {"GroupedBlockLimitsBeforeGrouping", "select g, count(*) from item where rownum <= 3 group by g order by g",
     "[A|2]\n[B|1]\n"},
};

class RowNum : public ::testing::TestWithParam<Case> { };

TEST_P(RowNum, AssignedAsOracleDoes)
{
    const Case& c = GetParam();
    Db db;
    db.exec(kFixture);
    Rows rows;
    try {
        rows = db.oracle(c.sql, c.binds);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    EXPECT_EQ(render(rows), c.rows) << db.translator().translate(c.sql).statements.back();
}

INSTANTIATE_TEST_SUITE_P(OraDialect, RowNum, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(OraRowNumColumns, JoinNumberingKeepsColumnNamesAndNumbersEveryRow)
{
    Db db;
    db.exec(kFixture);
    const Rows rows = db.oracle("select rownum, a.nome, b.v valor, a.rowid from item a, item b "
                                "where a.id = b.id and a.id > 2 order by a.nome desc");
    EXPECT_EQ(db.columns(), (std::vector<std::string>{"ROWNUM", "NOME", "VALOR", "ROWID"}));
    ASSERT_EQ(rows.size(), 3u);
    std::multiset<std::string> numbers;
    for (const Row& r : rows)
        numbers.insert(r[0]);
    EXPECT_EQ(numbers, (std::multiset<std::string>{"1", "2", "3"}));
    EXPECT_EQ(rows[0][1], "e");
    EXPECT_EQ(rows[2][1], "b");
}

TEST(OraRowNumColumns, HelperColumnDoesNotLeakIntoResult)
{
    Db db;
    db.exec(kFixture);
    db.oracle("select t.id, rownum from item t where t.id = 1");
    EXPECT_EQ(db.columns(), (std::vector<std::string>{"ID", "ROWNUM"}));
    db.oracle("select * from (select t.id, decode(rownum, 1, 'x', 'y') m from item t) where id = 2");
    EXPECT_EQ(db.columns(), (std::vector<std::string>{"ID", "M"}));
}

} // namespace
