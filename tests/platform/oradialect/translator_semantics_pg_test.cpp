// The translator's semantics table on PostgreSQL: the same Oracle statements
// through the PostgreSQL writer on a real server return the rows Oracle
// returns, as on SQLite.
#include "pg_support.h"
#include "semantics_cases.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace oratest;

namespace {

#define REQUIRE_SERVER()                                                                                                    \
    if (pgtest::clusterUri().empty())                                                                                       \
    GTEST_SKIP() << "VARGO_TEST_PG is not set: no PostgreSQL server for this run"

// The fixture, and the session user JOAO (Oracle's USER is the login role).
std::unique_ptr<PgDb> fixtureDb()
{
    auto db = std::make_unique<PgDb>(kFixturePg);
    // Roles belong to the cluster the suites share: created once, whoever comes first.
    db->exec(R"(DO $$ DECLARE tries int := 0; BEGIN LOOP BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'joao') THEN CREATE ROLE joao; END IF; EXIT;
EXCEPTION WHEN OTHERS THEN tries := tries + 1; IF tries > 50 THEN RAISE; END IF; PERFORM pg_sleep(0.1); END; END LOOP; END $$;
GRANT USAGE ON SCHEMA "VARGO_FIS" TO joao;
GRANT ALL ON ALL TABLES IN SCHEMA public, "VARGO_FIS" TO joao;
SET SESSION AUTHORIZATION joao;)");
    return db;
}

class SemanticsPg : public ::testing::TestWithParam<Case> { };

TEST_P(SemanticsPg, MatchesOracleRows)
{
    VARGO_REQUIRE_PG();
    const Case& c = GetParam();
    auto db = fixtureDb();
    Rows rows;
    try {
        rows = db->oracle(c.sql, c.binds);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    EXPECT_EQ(render(rows), c.pgRows ? c.pgRows : c.rows) << db->translator().translate(c.sql).statements.back();
    if (!c.columns.empty()) {
        EXPECT_EQ(db->columns(), c.columns);
    }
    EXPECT_EQ(db->notices(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(OraDialect, SemanticsPg, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(OraStatementsPg, DeleteWithoutFromInsertAndUpdate)
{
    VARGO_REQUIRE_PG();
    PgDb db(kFixturePg);
    db.oracle("DELETE produto WHERE id = 5");
    db.oracle("INSERT INTO produto (id, nome, preco, grupo) VALUES (:id, :nome, :preco, '')",
              {{":id", 6LL}, {":nome", std::string("Maminha")}, {":preco", 55.0}});
    db.oracle("UPDATE vargo_fis.empresa e SET e.ramo_atividade = upper(e.ramo_atividade) WHERE e.codigo_empresa = 1");
    db.oracle("insert into vargo_fis.empresa select id + 10, nome, grupo from produto where id = 6");
    EXPECT_EQ(render(db.sql(R"(SELECT "ID", "NOME", "PRECO", "GRUPO" FROM "PRODUTO" WHERE "ID" >= 5)")),
              "[6|Maminha|55|NULL]\n");
    EXPECT_EQ(render(db.sql(R"(SELECT "RAMO_ATIVIDADE" FROM "VARGO_FIS"."EMPRESA" WHERE "CODIGO_EMPRESA" IN (1, 16)
                               ORDER BY 1 NULLS FIRST)")),
              "[NULL]\n[CARNES]\n");
}

TEST(OraStatementsPg, BlockRunsEachCallAndStatementInOrder)
{
    VARGO_REQUIRE_PG();
    PgDb db(kFixturePg);
    db.exec(R"(CREATE SCHEMA "VARGO"; CREATE TABLE "LOG" ("N" serial, "WHAT" text);
CREATE FUNCTION "VARGO"."PKG_VARGO__SET_EMPRESA"(numeric) RETURNS void LANGUAGE sql AS
  $$ INSERT INTO "LOG" ("WHAT") VALUES ('SET_EMPRESA:' || $1) $$;
CREATE FUNCTION "VARGO_FIS"."PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA"() RETURNS void LANGUAGE sql AS
  $$ INSERT INTO "LOG" ("WHAT") VALUES ('ZERA') $$;
CREATE FUNCTION "VARGO"."SET_ROLE"(text, text) RETURNS void LANGUAGE sql AS
  $$ INSERT INTO "LOG" ("WHAT") VALUES ('SET_ROLE:' || $1 || ':' || $2) $$;
CREATE TABLE "VARGO_FIS"."INCONSISTENCIA_CONTABILIZACAO" ("X" integer);
INSERT INTO "VARGO_FIS"."INCONSISTENCIA_CONTABILIZACAO" VALUES (1);)");
    db.oracle("BEGIN VARGO.PKG_VARGO.SET_EMPRESA(:empresa); END;", {{":empresa", 3.0}});
    const auto& t = db.translator().translate("BEGIN  VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
                                              "VARGO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
    EXPECT_EQ(t.statements.size(), 2u);
    db.oracle("BEGIN  VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
              "VARGO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
    db.oracle("SET ROLE VARGO_USER IDENTIFIED BY S3CR3T");
    EXPECT_EQ(render(db.sql(R"(SELECT "WHAT" FROM "LOG" ORDER BY "N")")),
              "[SET_EMPRESA:3]\n[ZERA]\n[SET_ROLE:VARGO_USER:S3CR3T]\n");
    EXPECT_EQ(render(db.sql(R"(SELECT COUNT(*) FROM "VARGO_FIS"."INCONSISTENCIA_CONTABILIZACAO")")), "[0]\n");
}

TEST(OraStatementsPg, RoutinesWithoutParenthesesWhenRegistered)
{
    VARGO_REQUIRE_PG();
    PgDb db(kFixturePg);
    db.exec(R"(CREATE SCHEMA "VARGO";
CREATE FUNCTION "VARGO"."PKG_VARGO__GET_EMPRESA"() RETURNS numeric LANGUAGE sql AS $$ SELECT 3::numeric $$;)");
    db.translator().setRoutines({"VARGO.PKG_VARGO.GET_EMPRESA"});
    EXPECT_EQ(render(db.oracle("select VARGO.PKG_VARGO.Get_Empresa EMPRESA from dual")), "[3]\n");
    EXPECT_EQ(db.columns(), std::vector<std::string>{"EMPRESA"});
    EXPECT_EQ(
        render(db.oracle("SELECT RAZAO_SOCIAL FROM VARGO_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = VARGO.PKG_VARGO.GET_EMPRESA")),
        "[Gama]\n");
    EXPECT_EQ(render(db.oracle("select vargo.pkg_vargo.get_empresa() from dual")), "[3]\n");
}

// SYSDATE is the server's clock, moved by the session's offset in days.
TEST(OraStatementsPg, SysdateFollowsTheSessionClockOffset)
{
    VARGO_REQUIRE_PG();
    PgDb db;
    const double before = std::stod(db.oracle("select sysdate - trunc(sysdate) + trunc(sysdate) from dual")[0][0]);
    db.exec("SELECT set_config('vargo.clock_offset_days', '2.5', false)");
    const double after = std::stod(db.oracle("select sysdate from dual")[0][0]);
    EXPECT_NEAR(after - before, 2.5, 0.001);
    EXPECT_EQ(db.oracle("SELECT SYSDATE \"Data\" FROM DUAL").size(), 1u);
    EXPECT_EQ(db.columns(), std::vector<std::string>{"Data"});
}

TEST(OraStatementsPg, BindParametersAreNumberedByName)
{
    vargo::ora::Translator t(vargo::ora::Target::PostgreSQL);
    const auto& r = t.translate("select vargo.pkg_erro.mensagem_erro(:1) mensagem from dual where :Empresa = 1 or "
                                ":Empresa = :1");
    EXPECT_NE(r.statements.at(0).find("\"VARGO\".\"PKG_ERRO__MENSAGEM_ERRO\"($1)"), std::string::npos) << r.statements.at(0);
    EXPECT_EQ(r.parameters.at(0), (std::vector<std::string>{":1", ":Empresa"}));
}

} // namespace
