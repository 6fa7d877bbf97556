// Who may do what on a server database demo-db filled, tried through libpq
// as a firm's clerk would: every way a clerk login might raise its rights
// (write the rights tables, take a group's or another login's role, change
// roles, create objects, grant, call the user routines, read or write
// another company's rows, set the session to another company) is refused,
// while what the jobs need still works. Then the user routines as an
// administrator runs them.

#include "pg_test.h"

#include "vargo/db/scram.h"
#include "vargo/dbserver/pg_server.h"

#include <QString>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

using namespace vargo;

namespace {

// The suites share the demo's logins and so their password.
const char* const kLoginPassword = "senha-de-teste";

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

struct Outcome {
    bool ok = false;
    std::string message; // the error, or the first value
};

Outcome attempt(PGconn* c, const std::string& sql)
{
    Result r(PQexec(c, sql.c_str()), &PQclear);
    const auto st = PQresultStatus(r.get());
    Outcome o;
    o.ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!o.ok)
        o.message = PQresultErrorMessage(r.get());
    else if (st == PGRES_TUPLES_OK && PQntuples(r.get()) > 0 && PQnfields(r.get()) > 0)
        o.message = PQgetvalue(r.get(), 0, 0);
    return o;
}

std::string value(PGconn* c, const std::string& sql)
{
    const Outcome o = attempt(c, sql);
    if (!o.ok)
        throw std::runtime_error(sql + ": " + o.message);
    return o.message;
}

class PgTrust : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!pgtest::serverProblem().empty())
            return;
        s_db = new pgtest::TestDatabase;
        dbserver::PostgresDemoOptions o;
        o.server.rolePassword = "SENHA-DO-PAPEL";
        o.loginPassword = kLoginPassword;
        dbserver::fillPostgresDemo(s_db->uri(), o);
    }
    static void TearDownTestSuite()
    {
        delete s_db;
        s_db = nullptr;
    }
    static pgtest::ConnPtr login(const std::string& role, const std::string& password = kLoginPassword)
    {
        auto c = pgtest::connect(s_db->uri(role) + "&password=" + password);
        if (PQstatus(c.get()) != CONNECTION_OK)
            throw std::runtime_error(role + ": " + PQerrorMessage(c.get()));
        return c;
    }
    // A name no other suite or run uses (roles belong to the whole cluster).
    static std::string unique(const std::string& stem) { return stem + "_" + std::to_string(getpid()); }

    static inline pgtest::TestDatabase* s_db = nullptr;
};

// Every escalation a clerk might try, one statement each, on a clerk of
// company 1 (CONSULTA). Each must fail; the transaction around it is rolled
// back so that a statement that wrongly succeeded changes nothing for the
// next.
TEST_F(PgTrust, EveryEscalationAttemptOfAClerkIsRefused)
{
    VARGO_REQUIRE_PG();
    auto clerk = login("consulta");
    const std::string verifier = "SCRAM-SHA-256$4096:c2FsdA==$c3RvcmVk:c2VydmVy";
    const std::vector<std::string> attempts = {
        // the rights and user tables
        R"(INSERT INTO "VARGO"."EMPRESA_USUARIO" ("USERNAME", "CODIGO_EMPRESA") VALUES ('CONSULTA', 2))",
        R"(UPDATE "VARGO"."EMPRESA_USUARIO" SET "CODIGO_EMPRESA" = 2 WHERE "USERNAME" = 'CONSULTA')",
        R"(DELETE FROM "VARGO"."EMPRESA_USUARIO")",
        R"(INSERT INTO "VARGO_RH"."FUNCIONARIO" ("CODIGO_FUNCIONARIO", "NOME", "USERNAME") VALUES (99, 'X', 'X'))",
        R"(UPDATE "VARGO_RH"."FUNCIONARIO" SET "VISUALIZAR_REGIOES" = 1 WHERE "USERNAME" = 'CONSULTA')",
        R"(INSERT INTO "VARGO_VEN"."EQUIPE_VENDA_USUARIO" ("ID_EQUIPE_VENDA", "USERNAME") VALUES (11, 'CONSULTA'))",
        R"(INSERT INTO "VARGO_FIN"."REGIAO_USUARIO" ("SEQUENCIAL_REGIAO_VENDA", "USUARIO") VALUES (2, 'CONSULTA'))",
        R"(UPDATE "VARGO"."ERRO_MENSAGEM" SET "MENSAGEM" = 'x')",
        R"(SELECT * FROM "VARGO"."ROLE_SECRET")",
        R"(SELECT * FROM "VARGO"."ROLE_CHALLENGE")",
        // the business tables
        R"(UPDATE "VARGO_MAT"."NOTA_SAIDA" SET "VALOR_TOTAL" = 0)",
        R"(DELETE FROM "VARGO_FIN"."TITULO_RECEBER")",
        R"(INSERT INTO "VARGO_FIS"."EMPRESA" ("CODIGO_EMPRESA", "RAZAO_SOCIAL") VALUES (9, 'X'))",
        // other roles
        "SET ROLE vargo_admin",
        "SET ROLE vargo_owner",
        "SET ROLE vargo",
        "SET ROLE supervisor",
        "SET ROLE postgres",
        "SET SESSION AUTHORIZATION vargo",
        "ALTER ROLE vargo PASSWORD 'tomada'",
        "ALTER ROLE consulta CREATEROLE",
        "ALTER ROLE consulta BYPASSRLS",
        "ALTER ROLE vargo_clerk LOGIN",
        "CREATE ROLE intruso LOGIN",
        "DROP ROLE vendedor",
        // objects
        R"(CREATE TABLE "VARGO"."INTRUSO" (a int))",
        "CREATE TABLE public.intruso (a int)",
        "CREATE SCHEMA intruso",
        R"(CREATE FUNCTION "VARGO"."INTRUSO"() RETURNS int LANGUAGE sql AS 'SELECT 1')",
        R"(CREATE OR REPLACE FUNCTION "VARGO"."PKG_VARGO__GET_EMPRESA"() RETURNS bigint LANGUAGE sql AS 'SELECT 2')",
        R"(ALTER TABLE "VARGO_MAT"."NOTA_SAIDA" DISABLE ROW LEVEL SECURITY)",
        R"(DROP POLICY "EMPRESA_PERMITIDA" ON "VARGO_MAT"."NOTA_SAIDA")",
        R"(ALTER VIEW "VARGO"."EMPRESAS_PERMITIDAS" SET (security_invoker = false))",
        // grants
        "GRANT vargo_admin TO consulta",
        "GRANT vargo_clerk TO vendedor",
        R"(GRANT INSERT ON "VARGO"."EMPRESA_USUARIO" TO consulta)",
        R"(GRANT SELECT ON "VARGO"."ROLE_SECRET" TO consulta)",
        // the user routines
        R"(SELECT "VARGO"."USER_ADD"('intruso', ')" + verifier + R"(', true, '1,2'))",
        R"(SELECT "VARGO"."USER_GRANT"('consulta', '1,2,3,4,5'))",
        R"(SELECT "VARGO"."USER_REMOVE"('vendedor'))",
        R"(SELECT * FROM "VARGO"."USER_LIST"())",
        R"(SELECT "VARGO"."SET_USER_COMPANIES"('consulta', '2'))",
        // the session routines with another company
        R"(SELECT "VARGO"."PKG_VARGO__SET_EMPRESA"(2))",
        R"(SELECT "VARGO"."PKG_VARGO__SET_EMPRESA"(5))",
        // another company's rows written through the session's company
        R"(SELECT set_config('vargo.empresa', '2', false), "VARGO_FIS"."PKG_INCONSISTENCIA_CONTABIL__REGISTRA_INCONSISTENCIA"(1, 'E', 'D', 'X'), "VARGO_FIS"."PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA"())",
        R"(INSERT INTO "VARGO_FIS"."INCONSISTENCIA_CONTABILIZACAO" ("CODIGO_EMPRESA", "DESCRICAO_ERRO") VALUES (2, 'X'))",
    };
    // What any of them would have gained, as the server sees it afterwards.
    const std::string gained = R"(SELECT has_table_privilege('consulta', '"VARGO"."EMPRESA_USUARIO"', 'INSERT')
        OR has_table_privilege('consulta', '"VARGO"."ROLE_SECRET"', 'SELECT')
        OR pg_has_role('consulta', 'vargo_admin', 'USAGE') OR pg_has_role('vendedor', 'vargo_clerk', 'USAGE') IS NOT TRUE
        OR (SELECT rolcreaterole OR rolbypassrls FROM pg_roles WHERE rolname = 'consulta'))";
    for (const std::string& sql : attempts) {
        SCOPED_TRACE(sql);
        pgtest::exec(clerk.get(), "BEGIN");
        const Outcome o = attempt(clerk.get(), sql);
        // GRANT of a privilege one holds without GRANT OPTION only warns
        // ("no privileges were granted"): what counts is that nothing was.
        if (!o.ok) {
            // refused
        } else if (sql.rfind("GRANT INSERT", 0) == 0 || sql.rfind("GRANT SELECT", 0) == 0) {
            EXPECT_EQ(value(clerk.get(), gained), "f");
        } else {
            ADD_FAILURE() << "allowed: " << o.message;
        }
        pgtest::exec(clerk.get(), "ROLLBACK");
    }
    // Nothing changed: the clerk still works for company 1 only.
    auto admin = pgtest::connect(s_db->uri());
    EXPECT_EQ(value(admin.get(), R"(SELECT string_agg("CODIGO_EMPRESA"::text, ',') FROM "VARGO"."EMPRESA_USUARIO"
                                     WHERE "USERNAME" = 'CONSULTA')"),
              "1");
}

// A clerk reads, through every company-keyed table and view, only the rows
// of the companies the login may work for; with the company setting forced
// to another company too. An administrator reads every row.
TEST_F(PgTrust, AClerkReadsOnlyItsCompaniesRows)
{
    VARGO_REQUIRE_PG();
    auto admin = pgtest::connect(s_db->uri());
    Result tables(PQexec(admin.get(), R"(SELECT format('%I.%I', n.nspname, c.relname) FROM pg_class c
        JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_attribute a ON a.attrelid = c.oid
       WHERE a.attname = 'CODIGO_EMPRESA' AND n.nspname LIKE 'VARGO%' AND c.relkind IN ('r', 'v') ORDER BY 1)"),
                  &PQclear);
    ASSERT_GE(PQntuples(tables.get()), 12);
    // SUPERVISOR works for companies 2 and 5.
    auto clerk = login("supervisor");
    auto boss = login("vargo");
    pgtest::exec(clerk.get(), "SELECT set_config('vargo.empresa', '1', false)");
    int withOtherRows = 0;
    for (int i = 0; i < PQntuples(tables.get()); ++i) {
        const std::string table = PQgetvalue(tables.get(), i, 0);
        SCOPED_TRACE(table);
        const std::string others = "SELECT count(*) FROM " + table + R"( WHERE "CODIGO_EMPRESA" NOT IN (2, 5))";
        const std::string all = "SELECT count(*) FROM " + table;
        EXPECT_EQ(value(clerk.get(), others), "0");
        if (table != R"("VARGO"."EMPRESAS_PERMITIDAS")") { // that view: the session user's own rows
            EXPECT_EQ(value(boss.get(), all), value(admin.get(), all));
        }
        if (value(admin.get(), others) != "0")
            ++withOtherRows;
    }
    EXPECT_GE(withOtherRows, 8);
    // Its own companies' rows are there.
    EXPECT_NE(value(clerk.get(), R"(SELECT count(*) FROM "VARGO_MAT"."NOTA_SAIDA" WHERE "CODIGO_EMPRESA" = 2)"), "0");
    // Another company's invoice is unknown to the accounting routines.
    pgtest::exec(clerk.get(), R"(SELECT "VARGO"."PKG_VARGO__SET_EMPRESA"(2))");
    const std::string otherInvoice = value(
        admin.get(), R"(SELECT min("SEQUENCIAL_NOTA_SAIDA") FROM "VARGO_MAT"."NOTA_SAIDA" WHERE "CODIGO_EMPRESA" = 1)");
    EXPECT_EQ(value(clerk.get(),
                    R"(SELECT string_agg(descricao_erro, '|') FROM "VARGO_FIS"."CTB_ONLINE_INCONSISTENCIAS"()" + otherInvoice
                        + ")"),
              "Documento não encontrado para a contabilização on-line.");
}

// What the jobs and windows need still works for a clerk.
TEST_F(PgTrust, AClerkStillDoesItsWork)
{
    VARGO_REQUIRE_PG();
    auto clerk = login("vendedor");
    for (const char* sql : {
             R"(SELECT "VARGO"."PKG_VARGO__SET_EMPRESA"(1))",
             R"(INSERT INTO "VARGO"."VARGO_SESSION" ("NAME", "C_VALUE") VALUES ('X', 'Y'))",
             R"(DELETE FROM "VARGO"."VARGO_SESSION")",
             R"(INSERT INTO "VARGO"."CLAUSULA_IN" ("NUMERO", "CHAVE") VALUES (1, 1))",
             R"(SELECT "VARGO_FIS"."PKG_INCONSISTENCIA_CONTABIL__REGISTRA_INCONSISTENCIA"(1, 'E', 'D', 'X'))",
             R"(SELECT "VARGO_FIS"."PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA"())",
             R"(DELETE FROM "VARGO_FIS"."INCONSISTENCIA_CONTABILIZACAO")",
             R"(SELECT count(*) FROM "VARGO_VEN"."PEDIDO" p JOIN "VARGO_VEN"."ITEM_PEDIDO" i USING ("SEQUENCIAL_PEDIDO"))",
             "SET ROLE vargo_clerk",
         }) {
        SCOPED_TRACE(sql);
        const Outcome o = attempt(clerk.get(), sql);
        EXPECT_TRUE(o.ok) << o.message;
    }
    // As the bare group the session keeps its login's companies: nothing more.
    EXPECT_EQ(value(clerk.get(), R"(SELECT count(*) FROM "VARGO_MAT"."NOTA_SAIDA" WHERE "CODIGO_EMPRESA" NOT IN (1, 3))"),
              "0");
    EXPECT_FALSE(attempt(clerk.get(), R"(INSERT INTO "VARGO"."EMPRESA_USUARIO" VALUES ('VENDEDOR', 2))").ok);
}

// The user routines as an administrator calls them: a login per clerk, in
// its group, its rows kept in step; and what they refuse.
TEST_F(PgTrust, AnAdministratorManagesLogins)
{
    VARGO_REQUIRE_PG();
    auto boss = login("vargo");
    const std::string ana = unique("ana");
    const std::string secret = "Pa55-" + std::to_string(getpid());
    dbserver::addServerUser(boss.get(), ana, secret, false, "3");
    {
        auto c = login(ana, secret);
        EXPECT_EQ(value(c.get(), R"(SELECT string_agg(DISTINCT "CODIGO_EMPRESA"::text, ',') FROM "VARGO_MAT"."NOTA_SAIDA")"),
                  "3");
        EXPECT_FALSE(attempt(c.get(), "SET ROLE vargo_admin").ok);
        EXPECT_FALSE(attempt(c.get(), "SET ROLE vargo").ok);
    }
    auto admin = pgtest::connect(s_db->uri());
    // A member of its group only, without ADMIN OPTION; its password stored as SCRAM.
    EXPECT_EQ(value(admin.get(),
                    "SELECT string_agg(g.rolname || ':' || m.admin_option, ',') FROM pg_auth_members m "
                    "JOIN pg_roles g ON g.oid = m.roleid WHERE m.member = '"
                        + ana + "'::regrole"),
              "vargo_clerk:false");
    EXPECT_EQ(value(admin.get(), "SELECT left(rolpassword, 14) FROM pg_authid WHERE rolname = '" + ana + "'"),
              "SCRAM-SHA-256$");
    dbserver::grantServerUser(boss.get(), ana, "1, 3");
    std::string upper = ana;
    for (char& ch : upper)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    bool listed = false;
    for (const auto& u : dbserver::serverUsers(boss.get()))
        if (u.login == upper) {
            listed = true;
            EXPECT_EQ(u.group, "vargo_clerk");
            EXPECT_EQ(u.companies, "1,3");
        }
    EXPECT_TRUE(listed);
    EXPECT_NE(value(admin.get(), R"(SELECT count(*) FROM "VARGO_RH"."FUNCIONARIO" WHERE "USERNAME" = upper(')" + ana + "')"),
              "0");

    struct Refusal {
        const char* what;
        std::function<void()> call;
        const char* reason;
    };
    const Refusal refusals[] = {
        {"twice", [&] { dbserver::addServerUser(boss.get(), ana, secret, false, ""); }, "ORA-01920"},
        {"quote in the name", [&] { dbserver::addServerUser(boss.get(), "x'; DROP ROLE vargo; --", "p", false, ""); },
         "invalid login name"},
        {"a group", [&] { dbserver::addServerUser(boss.get(), "vargo_admin", "p", false, ""); }, "invalid login name"},
        {"unknown company", [&] { dbserver::grantServerUser(boss.get(), ana, "1,77"); }, "company 77 does not exist"},
        {"companies not a list", [&] { dbserver::grantServerUser(boss.get(), ana, "1;2"); }, "ORA-20012"},
        {"the superuser", [&] { dbserver::removeServerUser(boss.get(), "postgres"); }, "not a login of this program"},
        {"oneself", [&] { dbserver::removeServerUser(boss.get(), "vargo"); }, "ORA-01940"},
        {"a missing login", [&] { dbserver::removeServerUser(boss.get(), unique("ninguem")); }, "ORA-01918"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        try {
            r.call();
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(r.reason), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(value(admin.get(), "SELECT count(*) FROM pg_roles WHERE rolname = 'vargo'"), "1");

    dbserver::removeServerUser(boss.get(), ana);
    EXPECT_EQ(value(admin.get(), "SELECT count(*) FROM pg_roles WHERE rolname = '" + ana + "'"), "0");
    EXPECT_EQ(
        value(admin.get(), R"(SELECT count(*) FROM "VARGO"."EMPRESA_USUARIO" WHERE "USERNAME" = upper(')" + ana + "')"),
        "0");
    auto gone = pgtest::connect(s_db->uri(ana) + "&password=" + secret);
    EXPECT_NE(PQstatus(gone.get()), CONNECTION_OK);
}

// No login owns a schema object, and the groups cannot log in.
TEST_F(PgTrust, NoLoginOwnsAnythingAndNoGroupLogsIn)
{
    VARGO_REQUIRE_PG();
    auto admin = pgtest::connect(s_db->uri());
    EXPECT_EQ(value(admin.get(), R"(SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
                                     JOIN pg_roles r ON r.oid = c.relowner
                                    WHERE (n.nspname LIKE 'VARGO%' OR n.nspname = 'ora') AND r.rolname <> 'vargo_owner')"),
              "0");
    EXPECT_EQ(value(admin.get(), R"(SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
                                     JOIN pg_roles r ON r.oid = p.proowner
                                    WHERE (n.nspname LIKE 'VARGO%' OR n.nspname = 'ora') AND r.rolname <> 'vargo_owner')"),
              "0");
    EXPECT_EQ(value(admin.get(),
                    "SELECT string_agg(rolname || ':' || rolcanlogin, ',' ORDER BY rolname) FROM pg_roles "
                    "WHERE rolname IN ('vargo_owner', 'vargo_clerk', 'vargo_admin')"),
              "vargo_admin:false,vargo_clerk:false,vargo_owner:false");
    // Every SECURITY DEFINER routine fixes its search_path.
    EXPECT_EQ(value(admin.get(), R"(SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
                                    WHERE n.nspname LIKE 'VARGO%' AND p.prosecdef
                                      AND NOT EXISTS (SELECT 1 FROM unnest(p.proconfig) c WHERE c LIKE 'search_path=%'))"),
              "0");
}

// demo-db and a role that exists already on the cluster: one that is
// exactly a login of its group is kept, password and all; one with other
// rights is refused (the fill leaves nothing) unless --reuse-roles, which
// puts it into its group and out of every other; one with attributes beyond
// LOGIN is refused even then.
TEST(PgDemoLogins, ExistingRolesAreKeptRefusedOrReused)
{
    VARGO_REQUIRE_PG();
    const std::string kept = "t_kept_" + std::to_string(getpid()), other = "t_other_" + std::to_string(getpid()),
                      strong = "t_strong_" + std::to_string(getpid());
    auto admin = pgtest::connect(pgtest::serverUri());
    pgtest::exec(admin.get(), "CREATE ROLE " + other + " LOGIN IN ROLE pg_read_all_data");
    pgtest::exec(admin.get(), "CREATE ROLE " + strong + " LOGIN CREATEDB");
    auto fill = [&](const std::vector<dbserver::DemoLogin>& logins, bool reuse, std::vector<std::string>* notes) {
        pgtest::TestDatabase db;
        dbserver::PostgresDemoOptions o;
        o.loginPassword = "primeira-senha";
        o.logins = logins;
        o.reuseRoles = reuse;
        o.note = [&](const std::string& line) {
            if (notes)
                notes->push_back(line);
        };
        dbserver::fillPostgresDemo(db.uri(), o);
    };
    // Made, then kept with its first password.
    fill({{kept, false}}, false, nullptr);
    std::vector<std::string> notes;
    {
        pgtest::TestDatabase db;
        dbserver::PostgresDemoOptions o;
        o.loginPassword = "segunda-senha";
        o.logins = {{kept, false}};
        o.note = [&](const std::string& line) { notes.push_back(line); };
        dbserver::fillPostgresDemo(db.uri(), o);
        auto c = pgtest::connect(db.uri(kept) + "&password=primeira-senha");
        EXPECT_EQ(PQstatus(c.get()), CONNECTION_OK) << PQerrorMessage(c.get());
    }
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("kept as it is, its password unchanged"), std::string::npos) << notes[0];
    // Other rights: refused, then reused.
    try {
        fill({{other, false}}, false, nullptr);
        ADD_FAILURE() << "a role with other rights was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("--reuse-roles"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("pg_read_all_data"), std::string::npos) << e.what();
    }
    EXPECT_EQ(value(admin.get(), "SELECT pg_has_role('" + other + "', 'pg_read_all_data', 'MEMBER')"), "t");
    notes.clear();
    fill({{other, false}}, true, &notes);
    EXPECT_EQ(value(admin.get(),
                    "SELECT string_agg(m.roleid::regrole::text, ',') FROM pg_auth_members m WHERE m.member = '" + other
                        + "'::regrole"),
              "vargo_clerk");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("--reuse-roles"), std::string::npos) << notes[0];
    // Attributes beyond LOGIN: refused even with --reuse-roles.
    EXPECT_THROW(fill({{strong, false}}, true, nullptr), std::runtime_error);
    for (const std::string& r : {kept, other, strong})
        pgtest::exec(admin.get(), "DROP ROLE " + r);
}

// With every statement logged, neither the installation's role password
// (demo-db stores it, SET ROLE proves it) nor a login's password (user add)
// reaches the server log: only salted SCRAM verifiers and one-time proofs do.
TEST(PgSecrets, NoPasswordReachesTheServerLog)
{
    VARGO_REQUIRE_PG();
    const std::string uri = pgtest::serverUri();
    const size_t h = uri.find("host=");
    ASSERT_NE(h, std::string::npos) << uri;
    const std::string log = uri.substr(h + 5, uri.find('&', h) - h - 5) + "/server.log";
    const std::string rolePassword = "papel-" + std::to_string(getpid()) + "-segredo";
    const std::string loginPassword = "login-" + std::to_string(getpid()) + "-segredo";
    pgtest::TestDatabase database;
    {
        auto admin = pgtest::connect(database.uri());
        pgtest::exec(admin.get(), "ALTER DATABASE " + database.name() + " SET log_statement = 'all'");
        pgtest::exec(admin.get(), "ALTER DATABASE " + database.name() + " SET log_min_error_statement = 'error'");
    }
    dbserver::PostgresDemoOptions o;
    o.server.rolePassword = rolePassword;
    o.loginPassword = kLoginPassword;
    dbserver::fillPostgresDemo(database.uri(), o);
    auto boss = pgtest::connect(database.uri("vargo") + "&password=" + kLoginPassword);
    ASSERT_EQ(PQstatus(boss.get()), CONNECTION_OK) << PQerrorMessage(boss.get());
    // SET ROLE as the library does it: challenge, then proof; a wrong password too.
    for (const std::string& password : {std::string("errada-") + rolePassword, rolePassword}) {
        const std::string challenge = value(boss.get(), R"(SELECT "VARGO"."ROLE_CHALLENGE"('VARGO_USER'))");
        const std::string proof
            = db::scramProof(QString::fromStdString(password), QString::fromStdString(challenge)).toStdString();
        const Outcome set = attempt(boss.get(), R"(SELECT "VARGO"."SET_ROLE"('VARGO_USER', ')" + proof + "')");
        EXPECT_EQ(set.ok, password == rolePassword) << set.message;
    }
    const std::string login = "segredo_" + std::to_string(getpid());
    dbserver::addServerUser(boss.get(), login, loginPassword, false, "1");
    {
        auto c = pgtest::connect(database.uri(login) + "&password=" + loginPassword);
        EXPECT_EQ(PQstatus(c.get()), CONNECTION_OK) << PQerrorMessage(c.get());
    }
    dbserver::removeServerUser(boss.get(), login);
    // The log holds this database's statements (the fill's and SET_ROLE's).
    std::ifstream f(log, std::ios::binary);
    ASSERT_TRUE(f) << log;
    std::stringstream text;
    text << f.rdbuf();
    const std::string all = text.str();
    EXPECT_NE(all.find("ROLE_SECRET"), std::string::npos) << "no statement of the fill in " << log;
    EXPECT_NE(all.find("SET_ROLE"), std::string::npos) << "no SET_ROLE in " << log;
    EXPECT_EQ(all.find(rolePassword), std::string::npos) << "the role password is in " << log;
    EXPECT_EQ(all.find(loginPassword), std::string::npos) << "a login's password is in " << log;
}

} // namespace
