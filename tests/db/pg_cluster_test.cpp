// The throwaway test cluster behaves as the server tests assume: the
// superuser is trusted on its private socket, every other role must give its
// password, and each test's database is its own.
#include "pg_test.h"

#include <libpq-fe.h>

namespace {

// Returns the single cell as text. A failed statement, or one giving no row or several, comes back
// as a string starting with "error: ", so a caller checks both outcomes by comparing strings.
std::string scalar(PGconn* conn, const std::string& sql)
{
    std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(conn, sql.c_str()), &PQclear);
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1)
        return "error: " + std::string(PQerrorMessage(conn));
    return PQgetvalue(r.get(), 0, 0);
}

TEST(TestCluster, OtherRolesLogInOnlyWithTheirPassword)
{
    VARGO_REQUIRE_PG();
    pgtest::TestDatabase db;
    auto admin = pgtest::connect(db.uri());
    ASSERT_EQ(PQstatus(admin.get()), CONNECTION_OK) << PQerrorMessage(admin.get());
    const std::string role = db.name() + "_clerk";
    pgtest::exec(admin.get(), "CREATE ROLE " + role + " LOGIN PASSWORD 'right one'");

    struct Case {
        const char* password;
        bool connects;
    } cases[] = {{"right one", true}, {"wrong one", false}, {"", false}};
    // The empty password adds no password parameter at all, so the third case is a login that
    // offers none. The space is written %20 because the connection string is a URI.
    for (const auto& c : cases) {
        std::string conninfo = db.uri(role);
        if (*c.password)
            conninfo += std::string("&password=") + (c.password[0] == 'r' ? "right%20one" : "wrong%20one");
        auto conn = pgtest::connect(conninfo);
        EXPECT_EQ(PQstatus(conn.get()) == CONNECTION_OK, c.connects) << c.password << ": " << PQerrorMessage(conn.get());
        if (PQstatus(conn.get()) == CONNECTION_OK) {
            EXPECT_EQ(scalar(conn.get(), "SELECT current_database()"), db.name());
        }
    }
    // A role belongs to the whole cluster, not to this test's database, so it must be dropped
    // explicitly.
    pgtest::exec(admin.get(), "DROP ROLE " + role);
}

TEST(TestCluster, EachTestDatabaseIsItsOwn)
{
    VARGO_REQUIRE_PG();
    pgtest::TestDatabase a;
    pgtest::TestDatabase b;
    ASSERT_NE(a.name(), b.name());
    auto ca = pgtest::connect(a.uri());
    auto cb = pgtest::connect(b.uri());
    pgtest::exec(ca.get(), "CREATE TABLE t (x int); INSERT INTO t VALUES (1)");
    EXPECT_EQ(scalar(ca.get(), "SELECT count(*) FROM t"), "1");
    // Table t exists only in a's database, so the query on b fails and scalar() returns its
    // "error:" text. rfind with position 0 matches only at the start of the string.
    EXPECT_NE(scalar(cb.get(), "SELECT count(*) FROM t").rfind("error:", 0), std::string::npos);
    EXPECT_EQ(scalar(ca.get(), "SHOW server_encoding"), "UTF8");
}

} // namespace
