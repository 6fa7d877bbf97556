// Oracle statements run through the translator on a real SQLite connection;
// the expected rows are what Oracle returns for the same data.
#include "support.h"

#include <gtest/gtest.h>

#include <functional>

using namespace oratest;

namespace {

const char* const kFixture = R"(
CREATE TABLE VARGO_FIS__EMPRESA (CODIGO_EMPRESA INTEGER, RAZAO_SOCIAL TEXT, RAMO_ATIVIDADE TEXT);
INSERT INTO VARGO_FIS__EMPRESA VALUES (1, 'Frigorífico Alfa', 'Carnes'), (2, 'beta distribuidora', NULL),
                                      (3, 'Gama', 'Laticínios');
CREATE TABLE PRODUTO (ID INTEGER, NOME TEXT, PRECO REAL, GRUPO TEXT);
INSERT INTO PRODUTO VALUES (1, 'Alcatra', 40, 'A'), (2, 'Picanha', 80, 'A'), (3, 'Linguiça', NULL, 'B'),
                           (4, 'alcatra moída', 25.5, 'B'), (5, NULL, 10, NULL);
)";

struct Case {
    const char* name;
    const char* sql;
    Binds binds;
    const char* rows; // rendered rows, "[a|b]\n" per row
    std::vector<std::string> columns; // empty: not checked
};

class Semantics : public ::testing::TestWithParam<Case> { };

const double kLeapDay = days(2024, 2, 29, 13, 5, 9);

const Case kCases[] = {
    {"DualAndAliasFolding", "select 1 x from dual", {}, "[1]\n", {"X"}},
    {"ColumnNamesAsOracle",
     "select p.nome, p.id + 1, p.nome \"Nome do Produto\", p.preco valor from produto p where p.id = 1",
     {},
     "[Alcatra|2|Alcatra|40]\n",
     {"NOME", "P.ID+1", "Nome do Produto", "VALOR"}},
    {"Nvl",
     "select id, nvl(nome, '(sem nome)') from produto where id in (1, 5) order by id",
     {},
     "[1|Alcatra]\n[5|(sem nome)]\n",
     {"ID", "NVL(NOME,'(SEM NOME)')"}},
    {"DecodeNullMatchesNull",
     "select id, decode(grupo, 'A', 'alfa', null, 'nenhum', 'outro') g from produto order by id",
     {},
     "[1|alfa]\n[2|alfa]\n[3|outro]\n[4|outro]\n[5|nenhum]\n",
     {}},
    {"DecodeDefaultIsLastOfEvenCount",
     "select decode(2, 1, 'um', 'padrão'), decode(3, 1, 'um', 2, 'dois') from dual",
     {},
     "[padrão|NULL]\n",
     {}},
    {"DecodeColumnSearchValues",
     "select decode(:a, null, 'nulo', :b, 'igual', 'diferente') from dual",
     {{":a", 2.0}, {":b", 2LL}},
     "[igual]\n",
     {}},
    {"DecodeIsLazy", "select decode(0, 0, 'zero', 1/0) from dual", {}, "[zero]\n", {}},
    {"EmptyStringIsNull", "select count(*) from produto where nome = '' or nome is null and '' is null", {}, "[1]\n", {}},
    {"EmptyStringInFunctions",
     "select nvl('', 'x'), length(''), 'a' || '' || 'b', nvl(trim('   '), 'vazio') from dual",
     {},
     "[x|NULL|ab|vazio]\n",
     {}},
    {"ConcatNullAndNumbers",
     "select 'n=' || null || 1.5 || '/' || 0.25 || '/' || :v || '/' || -0.5 from dual",
     {{":v", 3.0}},
     "[n=1.5/.25/3/-.5]\n",
     {}},
    {"ConcatBindsPrecedence", "select 1 + 2 || 'x' from dual", {}, "[3x]\n", {}},
    {"RealDivision", "select 7/2, 1/4, 6/3 from dual", {}, "[3.5|0.25|2]\n", {}},
    {"UnionMinusOrder",
     "select grupo from produto where grupo is not null union select 'C' from dual minus select 'B' from dual order by 1",
     {},
     "[A]\n[C]\n",
     {}},
    {"UnionAllKeepsDuplicates",
     "select nome from produto where id < 3 union all select nome from produto where id = 1 order by 1",
     {},
     "[Alcatra]\n[Alcatra]\n[Picanha]\n",
     {}},
    {"Distinct", "select distinct grupo from produto order by grupo", {}, "[A]\n[B]\n[NULL]\n", {}},
    {"WithClause",
     "with g (grupo, n) as (select grupo, count(*) from produto group by grupo), "
     "caros as (select id from produto where preco > 30) "
     "select g.grupo, g.n, (select count(*) from caros) c from g where g.n > 1 order by 1",
     {},
     "[A|2|2]\n[B|2|2]\n",
     {"GRUPO", "N", "C"}},
    {"InlineViewStar",
     "select * from (select p.id, p.nome from produto p where p.preco > 30) order by id",
     {},
     "[1|Alcatra]\n[2|Picanha]\n",
     {"ID", "NOME"}},
    {"CorrelatedScalarSubquery",
     "select e.codigo_empresa, (select count(*) from produto p where p.id <= e.codigo_empresa) n "
     "from vargo_fis.empresa e order by 1",
     {},
     "[1|1]\n[2|2]\n[3|3]\n",
     {"CODIGO_EMPRESA", "N"}},
    {"ExistsAndInSubquery",
     "select p.id from produto p where exists (select 1 from vargo_fis.empresa e where e.codigo_empresa = p.id) "
     "and p.id in (select codigo_empresa from vargo_fis.empresa where ramo_atividade is not null) order by p.id",
     {},
     "[1]\n[3]\n",
     {}},
    {"NotInAndNotBetween", "select id from produto where id not in (1, 2) and id not between 4 and 9", {}, "[3]\n", {}},
    {"BetweenCaseLikeIsCaseSensitive",
     "select id, case when preco between 20 and 40 then 'médio' when preco > 40 then 'caro' else 'barato' end faixa "
     "from produto where nome like 'Al%' order by id",
     {},
     "[1|médio]\n",
     {"ID", "FAIXA"}},
    {"LikeUnderscoreIsOneCharacter",
     "select id from produto where nome like 'Lingui_a' or nome like 'Pic_'",
     {},
     "[3]\n",
     {}},
    {"LikeEscape",
     "select count(*) from dual where 'a_b' like 'a\\_b' escape '\\' and 'axb' not like 'a\\_b' escape '\\'",
     {},
     "[1]\n",
     {}},
    {"GroupByHaving",
     "select grupo, count(*) qtd, sum(preco) total from produto group by grupo having count(*) > 1 order by grupo",
     {},
     "[A|2|120]\n[B|2|25.5]\n",
     {"GRUPO", "QTD", "TOTAL"}},
    {"OrderByNullsLastAscending",
     "select nome from produto order by nome",
     {},
     "[Alcatra]\n[Linguiça]\n[Picanha]\n[alcatra moída]\n[NULL]\n",
     {}},
    {"OrderByNullsFirstDescending",
     "select nome from produto order by nome desc",
     {},
     "[NULL]\n[alcatra moída]\n[Picanha]\n[Linguiça]\n[Alcatra]\n",
     {}},
    {"OrderByExplicitNullsFirst",
     "select preco from produto order by preco nulls first",
     {},
     "[NULL]\n[10]\n[25.5]\n[40]\n[80]\n",
     {}},
    {"WindowFunctionsWithOracleNullOrder",
     "select id, sum(preco) over (partition by grupo) s, row_number() over (order by preco desc) rn "
     "from produto where grupo is not null order by id",
     {},
     "[1|120|3]\n[2|120|2]\n[3|25.5|1]\n[4|25.5|4]\n",
     {"ID", "S", "RN"}},
    {"CommentsAndMarkers",
     "SELECT /*PRG#7780*/ id -- the key\n  FROM produto\n/* Clausula WHERE */\nWHERE id = 2\n/* Clausula ORDER BY */\n",
     {},
     "[2]\n",
     {"ID"}},
    {"SearchDialogWrapping",
     "SELECT * FROM (\n select p.id \"Código\", p.nome \"Descrição\" from produto p\n)\n/* Clausula WHERE */\n"
     "WHERE Upper(\"Descrição\") LIKE 'ALCATRA%' \n/* Clausula ORDER BY */\nORDER BY \"Código\"",
     {},
     "[1|Alcatra]\n[4|alcatra moída]\n",
     {"Código", "Descrição"}},
    {"NamedAndNumberedBinds",
     "select nome from produto where id = :ID or id = :1 order by id",
     {{":ID", 2LL}, {":1", 3LL}},
     "[Picanha]\n[Linguiça]\n",
     {}},
    {"RowId", "select rowid, nome from produto where id = 2", {}, "[2|Picanha]\n", {"ROWID", "NOME"}},
    {"SchemaTableNameAsQualifier",
     "select empresa.razao_social from vargo_fis.empresa where vargo_fis.empresa.codigo_empresa = 3",
     {},
     "[Gama]\n",
     {"RAZAO_SOCIAL"}},
    {"UserPseudoColumn", "select user, trim(user) u from dual where user = 'JOAO'", {}, "[JOAO|JOAO]\n", {"USER", "U"}},
    {"ToCharDates",
     "select to_char(:d, 'DD/MM/YYYY'), to_char(:d, 'HH24:MI:SS'), to_char(:d, 'MM/YYYY') from dual",
     {{":d", kLeapDay}},
     "[29/02/2024|13:05:09|02/2024]\n",
     {}},
    {"ToDateAndDateArithmetic",
     "select to_date('15/03/2025', 'DD/MM/YYYY') - to_date('01/03/2025', 'DD/MM/YYYY'), "
     "to_char(to_date('31/12/2024 23:59:58', 'DD/MM/YYYY HH24:MI:SS') + 2/86400, 'DD/MM/YYYY HH24:MI:SS') from dual",
     {},
     "[14|01/01/2025 00:00:00]\n",
     {}},
    {"TruncDateIsStartOfDay",
     "select to_char(trunc(:d) + 1, 'DD/MM/YYYY HH24:MI'), to_char(trunc(:d, 'MM'), 'DD/MM') from dual",
     {{":d", kLeapDay}},
     "[01/03/2024 00:00|01/02]\n",
     {}},
    {"DatesCompareAndBetween",
     "select count(*) from dual where :d between to_date('29/02/2024', 'DD/MM/YYYY') and to_date('01/03/2024', "
     "'DD/MM/YYYY')",
     {{":d", kLeapDay}},
     "[1]\n",
     {}},
    {"ToCharNumbers",
     "select to_char(12, '00000') || ' - X', to_char(1234.5, '999G990D00'), to_char(0.5), to_char(-3), "
     "to_char(7, 'FM990D00') from dual",
     {},
     "[ 00012 - X|   1.234,50|.5|-3|7,00]\n",
     {}},
    {"DecimalRounding",
     "select round(2.675, 2), round(1.005, 2), round(-2.5), trunc(2.679, 2), round(1234.5, -2), trunc(-7.9) from dual",
     {},
     "[2.68|1.01|-3|2.67|1200|-7]\n",
     {}},
    {"Substr",
     "select substr('abcdef', 0, 2), substr('abcdef', -3), substr('abcdef', 3, 2), substr('ação', 2, 2), "
     "substr('abc', 5) from dual",
     {},
     "[ab|def|cd|çã|NULL]\n",
     {}},
    {"Instr",
     "select instr('banana', 'an'), instr('banana', 'an', 3), instr('banana', 'an', 1, 2), instr('banana', 'x'), "
     "instr('banana', 'an', -1) from dual",
     {},
     "[2|4|4|0|4]\n",
     {}},
    {"TextFunctions",
     "select upper('ação'), lower('ÁGUA'), trim('  x  '), ltrim('xxay', 'x'), rtrim('ayy', 'y'), lpad('7', 3, '0'), "
     "rpad('ab', 4, '*'), lpad('abcdef', 3), length('ação') from dual",
     {},
     "[AÇÃO|água|x|ay|a|007|ab**|abc|4]\n",
     {}},
    {"NumericFunctions",
     "select abs(-2), mod(10, 3), mod(-10, 3), mod(5, 0), greatest(1, 3, 2), least('b', 'a'), greatest(1, null), "
     "coalesce(null, null, 'c') from dual",
     {},
     "[2|1|-1|5|3|a|NULL|c]\n",
     {}},
};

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
