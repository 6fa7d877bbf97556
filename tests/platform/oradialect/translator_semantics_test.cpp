// Oracle statements run through the translator on a real SQLite connection;
// the expected rows are what Oracle returns for the same data.
#include "semantics_cases.h"

#include <gtest/gtest.h>

#include <functional>

using namespace oratest;

namespace {

class Semantics : public ::testing::TestWithParam<Case> { };

TEST_P(Semantics, MatchesOracleRows)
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
    if (!c.columns.empty()) {
        EXPECT_EQ(db.columns(), c.columns);
    }
}

INSTANTIATE_TEST_SUITE_P(OraDialect, Semantics, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(OraStatements, DeleteWithoutFromInsertAndUpdate)
{
    Db db;
    db.exec(kFixture);
    db.oracle("DELETE produto WHERE id = 5");
    db.oracle("INSERT INTO produto (id, nome, preco, grupo) VALUES (:id, :nome, :preco, '')",
              {{":id", 6LL}, {":nome", std::string("Maminha")}, {":preco", 55.0}});
    db.oracle("UPDATE vargo_fis.empresa e SET e.ramo_atividade = upper(e.ramo_atividade) WHERE e.codigo_empresa = 1");
    db.oracle("insert into vargo_fis.empresa select id + 10, nome, grupo from produto where id = 6");
    EXPECT_EQ(render(db.sqlite("SELECT ID, NOME, PRECO, GRUPO FROM PRODUTO WHERE ID >= 5")), "[6|Maminha|55|NULL]\n");
    EXPECT_EQ(render(db.sqlite("SELECT RAMO_ATIVIDADE FROM VARGO_FIS__EMPRESA WHERE CODIGO_EMPRESA IN (1, 16) "
                               "ORDER BY 1")),
              "[NULL]\n[CARNES]\n");
}

TEST(OraStatements, BlockRunsEachCallAndStatementInOrder)
{
    Db db;
    db.exec(kFixture);
    db.exec("CREATE TABLE LOG (WHAT TEXT)");
    // The routines of the database module are plain SQL functions on the connection.
    auto logCall = [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        sqlite3* h = sqlite3_context_db_handle(ctx);
        std::string what = static_cast<const char*>(sqlite3_user_data(ctx));
        for (int i = 0; i < argc; ++i)
            what += std::string(":") + reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "INSERT INTO LOG VALUES (?)", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, what.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_finalize(st);
        sqlite3_result_null(ctx);
    };
    static char setEmpresa[] = "SET_EMPRESA", zera[] = "ZERA", setRole[] = "SET_ROLE";
    sqlite3_create_function_v2(db.handle(), "VARGO__PKG_VARGO__SET_EMPRESA", 1, SQLITE_UTF8, setEmpresa, logCall, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db.handle(), "VARGO_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA", 0, SQLITE_UTF8,
                               zera, logCall, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db.handle(), "SET_ROLE", 2, SQLITE_UTF8, setRole, logCall, nullptr, nullptr, nullptr);

    db.oracle("BEGIN VARGO.PKG_VARGO.SET_EMPRESA(:empresa); END;", {{":empresa", 3.0}});
    db.exec("CREATE TABLE VARGO_FIS__INCONSISTENCIA_CONTABILIZACAO (X INTEGER); "
            "INSERT INTO VARGO_FIS__INCONSISTENCIA_CONTABILIZACAO VALUES (1);");
    const auto& t = db.translator().translate("BEGIN  VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
                                              "VARGO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
    EXPECT_EQ(t.statements.size(), 2u);
    db.oracle("BEGIN  VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
              "VARGO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
    db.oracle("SET ROLE VARGO_USER IDENTIFIED BY S3CR3T");
    EXPECT_EQ(render(db.sqlite("SELECT WHAT FROM LOG ORDER BY rowid")),
              "[SET_EMPRESA:3.0]\n[ZERA]\n[SET_ROLE:VARGO_USER:S3CR3T]\n");
    EXPECT_EQ(render(db.sqlite("SELECT COUNT(*) FROM VARGO_FIS__INCONSISTENCIA_CONTABILIZACAO")), "[0]\n");
}

TEST(OraStatements, RoutinesWithoutParenthesesWhenRegistered)
{
    Db db;
    db.exec(kFixture);
    sqlite3_create_function_v2(
        db.handle(), "VARGO__PKG_VARGO__GET_EMPRESA", 0, SQLITE_UTF8, nullptr,
        [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, 3); }, nullptr, nullptr, nullptr);
    db.translator().setRoutines({"VARGO.PKG_VARGO.GET_EMPRESA"});
    EXPECT_EQ(render(db.oracle("select VARGO.PKG_VARGO.Get_Empresa EMPRESA from dual")), "[3]\n");
    EXPECT_EQ(db.columns(), std::vector<std::string>{"EMPRESA"});
    EXPECT_EQ(
        render(db.oracle("SELECT RAZAO_SOCIAL FROM VARGO_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = VARGO.PKG_VARGO.GET_EMPRESA")),
        "[Gama]\n");
    EXPECT_EQ(render(db.oracle("select vargo.pkg_vargo.get_empresa() from dual")), "[3]\n");
}

TEST(OraStatements, SysdateFollowsTheSessionClockOffset)
{
    Db db;
    const double before = std::stod(db.oracle("select sysdate - trunc(sysdate) + trunc(sysdate) from dual")[0][0]);
    db.state().clockOffsetDays = 2.5;
    const double after = std::stod(db.oracle("select sysdate from dual")[0][0]);
    EXPECT_NEAR(after - before, 2.5, 0.001);
    EXPECT_EQ(db.oracle("SELECT SYSDATE \"Data\" FROM DUAL").size(), 1u);
    EXPECT_EQ(db.columns(), std::vector<std::string>{"Data"});
}

TEST(OraStatements, BindParametersStayAsWritten)
{
    vargo::ora::Translator t;
    const std::string sql
        = t.translate("select vargo.pkg_erro.mensagem_erro(:1) mensagem from dual where :Empresa = 1").statements.at(0);
    EXPECT_NE(sql.find("VARGO__PKG_ERRO__MENSAGEM_ERRO(:1)"), std::string::npos) << sql;
    EXPECT_NE(sql.find(":Empresa"), std::string::npos) << sql;
    EXPECT_NE(sql.find("AS \"MENSAGEM\""), std::string::npos) << sql;
}

TEST(OraStatements, SetRolePasswordIsAQuotedLiteral)
{
    vargo::ora::Translator t;
    EXPECT_EQ(t.translate("SET ROLE vargo_user IDENTIFIED BY \"pa'ss\"").statements.at(0),
              "SELECT SET_ROLE('VARGO_USER', 'pa''ss')");
}

TEST(OraStatements, TranslationsAreCachedByText)
{
    vargo::ora::Translator t;
    const auto& a = t.translate("select 1 from dual");
    const auto& b = t.translate("select 1 from dual");
    EXPECT_EQ(&a, &b);
    const auto& c = t.translate("select 1  from dual");
    EXPECT_NE(&a, &c);
    EXPECT_EQ(a.statements, c.statements);
}

} // namespace

namespace {

// DISTINCT leaves the SQL only where it cannot remove a row: the block
// outputs a ROW_NUMBER and every column it is partitioned by. The rows stay
// what Oracle returns either way.
TEST(OraStatements, DistinctDroppedOnlyWhenRowsAreProvablyDistinct)
{
    struct DistinctCase {
        const char* name;
        const char* sql;
        bool keepsDistinct;
        const char* rows;
    };
    const DistinctCase cases[] = {
        {"PartitionColumnsInOutput",
         "select distinct p.grupo, row_number() over (partition by p.grupo order by p.id) n from produto p "
         "where p.grupo is not null order by 1, 2",
         false, "[A|1]\n[A|2]\n[B|1]\n[B|2]\n"},
        {"StarOfThePartitionedView",
         "select distinct v.*, row_number() over (partition by v.grupo order by v.grupo) n "
         "from (select grupo from produto) v order by 1, 2",
         false, "[A|1]\n[A|2]\n[B|1]\n[B|2]\n[NULL|1]\n"},
        {"NoPartition", "select distinct grupo, row_number() over (order by id) n from produto order by 2", false,
         "[A|1]\n[A|2]\n[B|3]\n[B|4]\n[NULL|5]\n"},
        {"PartitionColumnNotInOutput",
         "select distinct p.grupo, row_number() over (partition by p.nome order by p.id) n from produto p "
         "where p.grupo = 'A' order by 1, 2",
         true, "[A|1]\n"},
        {"PartitionByExpression",
         "select distinct p.grupo, row_number() over (partition by upper(p.grupo) order by p.id) n from produto p "
         "where p.id < 3 order by 1, 2",
         true, "[A|1]\n[A|2]\n"},
        {"StarOfAnotherTable",
         "select distinct a.grupo, row_number() over (partition by b.grupo order by b.id) n "
         "from produto a, produto b where a.id = 1 and b.id in (1, 3) order by 1, 2",
         true, "[A|1]\n"},
        {"OtherWindowFunction",
         "select distinct grupo, rank() over (partition by grupo order by grupo) r from produto order by 1", true,
         "[A|1]\n[B|1]\n[NULL|1]\n"},
    };
    for (const DistinctCase& c : cases) {
        SCOPED_TRACE(c.name);
        Db db;
        db.exec(kFixture);
        const std::string sql = db.translator().translate(c.sql).statements.back();
        EXPECT_EQ(sql.find("DISTINCT") != std::string::npos, c.keepsDistinct) << sql;
        Rows rows;
        try {
            rows = db.oracle(c.sql, {});
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(render(rows), c.rows) << sql;
    }
}

} // namespace

namespace {

// An IN subquery that is one of a WHERE clause's AND-ed terms runs as an
// EXISTS with the value compared inside; everywhere else it stays an IN. The
// rows are Oracle's either way, NULLs in the list included.
TEST(OraStatements, InSubqueryRunsAsExistsOnlyWhereRowsStayTheSame)
{
    struct InCase {
        const char* name;
        const char* sql;
        bool asExists;
        const char* rows;
    };
    const InCase cases[] = {
        {"PlainList",
         "select p.id from produto p where p.id > 0 and p.id in (select e.codigo_empresa from vargo_fis.empresa e "
         "where e.codigo_empresa < 3) order by 1",
         true, "[1]\n[2]\n"},
        {"CorrelatedWithDuplicatesAndNulls",
         "select p.id from produto p where p.grupo in (select q.grupo from produto q where q.id <> p.id) order by 1", true,
         "[1]\n[2]\n[3]\n[4]\n"},
        {"UnderOr",
         "select p.id from produto p where p.id = 5 or p.id in (select e.codigo_empresa from vargo_fis.empresa e) "
         "order by 1",
         false, "[1]\n[2]\n[3]\n[5]\n"},
        {"NotInWithNullInList", "select p.id from produto p where p.id not in (select q.preco from produto q)", false, ""},
        {"AggregateItem",
         "select p.id from produto p where p.preco in (select max(q.preco) from produto q where q.grupo = p.grupo) "
         "order by 1",
         false, "[2]\n[4]\n"},
        {"QualifierNamesASubqueryTable",
         "select p.id from produto p where p.id in (select p.id from produto p where p.grupo = 'B') order by 1", false,
         "[3]\n[4]\n"},
    };
    for (const InCase& c : cases) {
        SCOPED_TRACE(c.name);
        Db db;
        db.exec(kFixture);
        const std::string sql = db.translator().translate(c.sql).statements.back();
        EXPECT_EQ(sql.find("EXISTS") != std::string::npos, c.asExists) << sql;
        Rows rows;
        try {
            rows = db.oracle(c.sql, {});
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(render(rows), c.rows) << sql;
    }
}

} // namespace

namespace {

std::string joined(int n, const std::string& sep, const std::function<std::string(int)>& term)
{
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i)
            s += sep;
        s += term(i);
    }
    return s;
}

// Generated statements carry thousands of OR / AND terms or UNION ALL
// branches: flat lists, not nesting. They translate and run with Oracle's rows
// beyond SQLite's own limits (expression depth 1000, 500 SELECTs in one
// compound), while real nesting is still refused.
TEST(OraStatements, LongFlatListsTranslateAndRun)
{
    auto n = [](int i) { return std::to_string(i); };
    struct FlatCase {
        const char* name;
        std::string sql;
        std::string rows;
    };
    const FlatCase cases[] = {
        {"ThreeThousandOrTerms",
         "select count(*), sum(id) from produto where "
             + joined(3000, " or ", [&](int i) { return "id = " + n(i % 2 == 0 ? 1000 + i : 2 + i % 3); }),
         "[3|9]\n"},
        {"ThreeThousandAndTerms",
         "select count(*) from produto where " + joined(3000, " and ", [&](int i) { return "id <> " + n(3 + i); }), "[2]\n"},
        {"OrOfAndGroups",
         "select id from produto where "
             + joined(2000, " or ",
                      [&](int i) { return "(id = " + n(i % 7) + " and nome like '" + (i % 7 == 2 ? "P%" : "x%") + "')"; }),
         "[2]\n"},
        {"ThreeThousandUnionAllBranches",
         "select count(*), sum(x), min(x), max(x) from ("
             + joined(3000, " union all ", [&](int i) { return "select " + n(i) + " x from dual"; }) + ")",
         "[3000|4498500|0|2999]\n"},
        {"UnionAllBranchesOrdered",
         joined(1200, " union all ", [&](int i) { return "select " + n(i % 600) + " x from dual"; }) + " order by x desc",
         joined(1200, "", [&](int i) { return "[" + n(599 - i / 2) + "]\n"; })},
        {"ThousandUnionBranchesRemoveDuplicates",
         "select count(*) from ("
             + joined(1000, " union ", [&](int i) { return "select nome from produto where id = " + n(i % 4 + 1); }) + ")",
         "[4]\n"},
        {"SixHundredMinusBranchesInOrder",
         "select count(*) from (select id from produto minus "
             + joined(600, " minus ", [&](int i) { return "select " + n(i % 3 + 1) + " from dual"; }) + ")",
         "[2]\n"},
        {"MixedOperatorsReadLeftToRight",
         "select count(*) from (" + joined(700, " union all ", [&](int i) { return "select " + n(i % 5) + " x from dual"; })
             + " minus select 0 from dual union all select 9 from dual)",
         "[5]\n"},
        {"LongConcatenation", "select " + joined(300, " || ", [&](int i) { return n(i % 10); }) + " from dual",
         "[" + joined(300, "", [&](int i) { return n(i % 10); }) + "]\n"},
    };
    for (const FlatCase& c : cases) {
        SCOPED_TRACE(c.name);
        Db db;
        db.exec(kFixture);
        Rows rows;
        try {
            rows = db.oracle(c.sql, {});
        } catch (const std::exception& e) {
            ADD_FAILURE() << std::string(e.what()).substr(0, 300);
            continue;
        }
        EXPECT_EQ(render(rows), c.rows);
    }

    // Real nesting is refused with an error naming it, never a stack overflow.
    vargo::ora::Translator t;
    const std::string parens = "select " + std::string(10000, '(') + "1" + std::string(10000, ')') + " from dual";
    try {
        t.translate(parens);
        ADD_FAILURE() << "10,000 nested parentheses translated";
    } catch (const vargo::ora::TranslateError& e) {
        EXPECT_NE(std::string(e.what()).find("nested too deeply"), std::string::npos) << e.what();
    }
}

} // namespace
