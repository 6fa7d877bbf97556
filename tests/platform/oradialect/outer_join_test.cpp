// Oracle (+) outer joins against the same query written with ANSI joins,
// both run on SQLite, plus the rows Oracle gives for the fixture.
#include "support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace oratest;

namespace {

const char* const kFixture = R"(
CREATE TABLE REL (ID INTEGER, COD_REP INTEGER, EMPRESA INTEGER);
INSERT INTO REL VALUES (1, 10, 1), (2, 20, 1), (3, 30, 2), (4, NULL, 9);
CREATE TABLE EVM (COD_REP INTEGER, ID_EQ INTEGER);
INSERT INTO EVM VALUES (10, 100), (20, 200), (30, 999);
CREATE TABLE EV (ID_EQ INTEGER, NOME TEXT, ATIVO INTEGER);
INSERT INTO EV VALUES (100, 'Norte', 1), (200, 'Sul', 0);
CREATE TABLE EU (ID_EQ INTEGER, USERNAME TEXT, VIS INTEGER);
INSERT INTO EU VALUES (100, 'ANA', 1), (100, 'BIA', 0);
CREATE TABLE PAR (EMPRESA INTEGER, FLAG TEXT);
INSERT INTO PAR VALUES (1, 'R'), (2, NULL);
)";

struct Case {
    const char* name;
    const char* oracle;
    const char* ansi; // the same query with explicit LEFT JOINs, in SQLite syntax
    const char* rows; // what Oracle returns
};

const Case kCases[] = {
    {"Chain",
     "SELECT REL.ID, EV.NOME, EU.USERNAME FROM REL, EVM, EV, EU "
     "WHERE EU.ID_EQ(+) = EV.ID_EQ AND EV.ID_EQ(+) = EVM.ID_EQ AND EVM.COD_REP(+) = REL.COD_REP "
     "ORDER BY REL.ID, EU.USERNAME",
     "SELECT REL.ID, EV.NOME, EU.USERNAME FROM REL LEFT JOIN EVM ON EVM.COD_REP = REL.COD_REP "
     "LEFT JOIN EV ON EV.ID_EQ = EVM.ID_EQ LEFT JOIN EU ON EU.ID_EQ = EV.ID_EQ "
     "ORDER BY REL.ID NULLS LAST, EU.USERNAME NULLS LAST",
     "[1|Norte|ANA]\n[1|Norte|BIA]\n[2|Sul|NULL]\n[3|NULL|NULL]\n[4|NULL|NULL]\n"},
    {"ChainWithBlanksInMarkerAndFilterKeptInWhere",
     "SELECT R.ID, U.USERNAME FROM REL R, EVM M, EV E, EU U "
     "WHERE (NVL(U.VIS, 0) = 1 OR R.ID > 2) AND U.ID_EQ( + ) = E.ID_EQ AND E.ID_EQ ( + ) = M.ID_EQ "
     "AND M.COD_REP(+) = R.COD_REP ORDER BY R.ID",
     "SELECT R.ID, U.USERNAME FROM REL R LEFT JOIN EVM M ON M.COD_REP = R.COD_REP LEFT JOIN EV E ON E.ID_EQ = M.ID_EQ "
     "LEFT JOIN EU U ON U.ID_EQ = E.ID_EQ WHERE (COALESCE(U.VIS, 0) = 1 OR R.ID > 2) ORDER BY R.ID",
     "[1|ANA]\n[3|NULL]\n[4|NULL]\n"},
    {"ConstantConditionOnOptionalTableGoesToOn",
     "SELECT M.COD_REP, E.NOME FROM EVM M, EV E WHERE E.ID_EQ(+) = M.ID_EQ AND E.ATIVO(+) = 1 ORDER BY M.COD_REP",
     "SELECT M.COD_REP, E.NOME FROM EVM M LEFT JOIN EV E ON E.ID_EQ = M.ID_EQ AND E.ATIVO = 1 ORDER BY M.COD_REP",
     "[10|Norte]\n[20|NULL]\n[30|NULL]\n"},
    {"ConditionWithoutMarkerFiltersAfterTheJoin",
     "SELECT M.COD_REP, E.NOME FROM EVM M, EV E WHERE E.ID_EQ(+) = M.ID_EQ AND E.ATIVO = 1 ORDER BY M.COD_REP",
     "SELECT M.COD_REP, E.NOME FROM EVM M LEFT JOIN EV E ON E.ID_EQ = M.ID_EQ WHERE E.ATIVO = 1 ORDER BY M.COD_REP",
     "[10|Norte]\n"},
    {"MarkerOnTheRightAndPlainJoinsAround",
     "SELECT R.ID, P.FLAG, M.ID_EQ FROM REL R, PAR P, EVM M WHERE R.COD_REP = M.COD_REP "
     "AND R.EMPRESA = P.EMPRESA(+) ORDER BY R.ID",
     "SELECT R.ID, P.FLAG, M.ID_EQ FROM REL R JOIN EVM M ON R.COD_REP = M.COD_REP LEFT JOIN PAR P "
     "ON R.EMPRESA = P.EMPRESA ORDER BY R.ID",
     "[1|R|100]\n[2|R|200]\n[3|NULL|999]\n"},
    {"OptionalInlineView",
     "SELECT R.ID, X.N FROM REL R, (SELECT COD_REP, COUNT(*) N FROM EVM WHERE ID_EQ < 500 GROUP BY COD_REP) X "
     "WHERE X.COD_REP(+) = R.COD_REP ORDER BY R.ID",
     "SELECT R.ID, X.N FROM REL R LEFT JOIN (SELECT COD_REP, COUNT(*) N FROM EVM WHERE ID_EQ < 500 GROUP BY COD_REP) X "
     "ON X.COD_REP = R.COD_REP ORDER BY R.ID",
     "[1|1]\n[2|1]\n[3|NULL]\n[4|NULL]\n"},
    {"TwoPreservedTablesForOneOptional",
     "SELECT R.ID, U.USERNAME FROM REL R, EVM M, EU U WHERE M.COD_REP = R.COD_REP AND U.ID_EQ(+) = M.ID_EQ "
     "AND U.VIS(+) = R.EMPRESA ORDER BY R.ID",
     "SELECT R.ID, U.USERNAME FROM REL R JOIN EVM M ON M.COD_REP = R.COD_REP LEFT JOIN EU U ON U.ID_EQ = M.ID_EQ "
     "AND U.VIS = R.EMPRESA ORDER BY R.ID",
     "[1|ANA]\n[2|NULL]\n[3|NULL]\n"},
};

class OuterJoin : public ::testing::TestWithParam<Case> { };

TEST_P(OuterJoin, SameRowsAsAnsiJoin)
{
    const Case& c = GetParam();
    Db db;
    db.exec(kFixture);
    const Rows oracle = db.oracle(c.oracle);
    const Rows ansi = db.sqlite(c.ansi);
    EXPECT_EQ(render(oracle), render(ansi)) << db.translator().translate(c.oracle).statements[0];
    EXPECT_EQ(render(oracle), c.rows);
}

INSTANTIATE_TEST_SUITE_P(OraDialect, OuterJoin, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(OraOuterJoinText, ChainBecomesLeftJoinsInDependencyOrder)
{
    vargo::ora::Translator t;
    const std::string sql
        = t.translate(
               "SELECT 1 FROM VARGO_VEN.EQUIPE_VENDA_MEMBRO EVM, VARGO_VEN.EQUIPE_VENDA EV, X EU, VARGO_VEN.VENDA_BRUTA REL "
               "WHERE EU.A(+) = EV.A AND EV.B(+) = EVM.B AND EVM.C(+) = REL.C")
              .statements.at(0);
    const auto rel = sql.find("\"VARGO_VEN__VENDA_BRUTA\" AS \"REL\"");
    const auto evm = sql.find("LEFT JOIN \"VARGO_VEN__EQUIPE_VENDA_MEMBRO\" AS \"EVM\" ON");
    const auto ev = sql.find("LEFT JOIN \"VARGO_VEN__EQUIPE_VENDA\" AS \"EV\" ON");
    const auto eu = sql.find("LEFT JOIN \"X\" AS \"EU\" ON");
    ASSERT_NE(rel, std::string::npos) << sql;
    ASSERT_NE(evm, std::string::npos) << sql;
    ASSERT_NE(ev, std::string::npos) << sql;
    ASSERT_NE(eu, std::string::npos) << sql;
    EXPECT_LT(rel, evm);
    EXPECT_LT(evm, ev);
    EXPECT_LT(ev, eu);
    EXPECT_EQ(sql.find("WHERE"), std::string::npos) << sql;
}

// The tables of a block in the order SQLite's plan visits them.
std::vector<std::string> planOrder(Db& db, const std::string& oracleSql)
{
    const std::string sql = db.translator().translate(oracleSql).statements.at(0);
    const Rows plan = db.sqlite("EXPLAIN QUERY PLAN " + sql);
    std::vector<std::string> order;
    for (const Row& r : plan) {
        const std::string& d = r.back();
        for (const char* verb : {"SCAN ", "SEARCH "})
            if (d.rfind(verb, 0) == 0)
                order.push_back(d.substr(strlen(verb), d.find(' ', strlen(verb)) - strlen(verb)));
    }
    return order;
}

TEST(OraJoinOrder, OrderedHintJoinsInTheWrittenOrderOnSqlite)
{
    Db db;
    // A big table with an index on the join key and a small one: left to
    // itself the planner scans the small table and searches the big one.
    db.exec("CREATE TABLE BIG (ID INTEGER PRIMARY KEY, K INTEGER, V INTEGER); CREATE INDEX BIG_K ON BIG (K);"
            "CREATE TABLE SMALL (K INTEGER, NOME TEXT); CREATE TABLE OPT (K INTEGER, X TEXT);"
            "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 2000) "
            "INSERT INTO BIG SELECT I, I % 50, I FROM N;"
            "INSERT INTO SMALL VALUES (1, 'um'), (2, 'dois'); INSERT INTO OPT VALUES (1, 'x'); ANALYZE;");
    const char* const tail = " B.ID, S.NOME, O.X FROM BIG B, SMALL S, OPT O WHERE B.K = S.K AND O.K(+) = S.K "
                             "AND B.V < 200 ORDER BY B.ID";
    EXPECT_EQ(planOrder(db, std::string("SELECT") + tail), (std::vector<std::string>{"S", "B", "O"}));
    EXPECT_EQ(planOrder(db, std::string("SELECT /*+ ORDERED */") + tail), (std::vector<std::string>{"B", "S", "O"}));
    EXPECT_EQ(render(db.oracle(std::string("SELECT /*+ ORDERED */") + tail)),
              render(db.oracle(std::string("SELECT") + tail)));
    // Not a hint: an ordinary comment, a hint's table argument, a hint after the select list.
    for (const char* other : {"SELECT /* ORDERED */", "SELECT /*+ LEADING(ORDERED) */", "SELECT --+ ORDERED\n"})
        EXPECT_EQ(planOrder(db, std::string(other) + tail), (std::vector<std::string>{"S", "B", "O"})) << other;
    // Inner joins written with JOIN ... ON keep the order too.
    EXPECT_EQ(planOrder(db, "SELECT /*+ ORDERED */ B.ID FROM BIG B JOIN SMALL S ON B.K = S.K WHERE B.V < 200"),
              (std::vector<std::string>{"B", "S"}));
}

TEST(OraJoinOrder, OrderedHintLeavesPostgresqlToItsPlanner)
{
    vargo::ora::Translator pg(vargo::ora::Target::PostgreSQL);
    const std::string sql = pg.translate("SELECT /*+ ORDERED */ A.X FROM A, B WHERE A.X = B.X").statements.at(0);
    EXPECT_EQ(sql.find("CROSS JOIN"), std::string::npos) << sql;
}

} // namespace
