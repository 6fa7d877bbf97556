// The host program pointed at a PostgreSQL server: the address comes from
// --db or the installation settings, never with a password, and every
// failure to reach the server is a clear message naming it.

#include "pg_test.h"
#include "host_run.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(HostServer, APasswordOnTheCommandLineIsRefusedUnshown)
{
    for (const char* uri : {"postgresql://vargo:segredo-42@db.example/erp", "postgres:///erp?password=segredo-42"}) {
        const HostRun r = runHost({"--db", uri, "sql", "select 1 x from dual"});
        EXPECT_EQ(r.exitCode, 2) << uri;
        EXPECT_TRUE(r.err.contains("~/.pgpass")) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("segredo") || r.out.contains("segredo")) << r.err.toStdString();
    }
    // Nor from the environment: the access layer refuses it there too.
    const HostRun r
        = runHost({"sql", "select 1 x from dual"}, {{"VARGO_DB", "postgresql://vargo:segredo-42@db.example/erp"}});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("~/.pgpass")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("segredo")) << r.err.toStdString();
}

TEST(HostServer, AServerThatCannotServeGivesAClearMessage)
{
    VARGO_REQUIRE_PG();
    pgtest::TestDatabase empty;
    QTemporaryDir noServer;
    const QString down = QStringLiteral("postgresql:///erp?host=%1&port=5999").arg(noServer.path());
    struct Case {
        const char* what;
        QStringList args;
        std::vector<std::pair<QString, QString>> env;
        QStringList expected;
    };
    const Case cases[] = {
        {"server down",
         {"--db", down, "sql", "select 1 x from dual"},
         {},
         {"Cannot connect to the database server", noServer.path(), "5999"}},
        // The installation's database (VARGO_SERVER_NAME) when no --db is given.
        {"server down, from the settings",
         {"sql", "select 1 x from dual"},
         {{"VARGO_SERVER_NAME", down}},
         {"Cannot connect to the database server", noServer.path()}},
        {"unknown database",
         {"--db", QString::fromStdString(pgtest::uriFor(pgtest::serverUri(), "vargo_nao_existe")), "sql",
          "select 1 x from dual"},
         {},
         {"database \"vargo_nao_existe\" does not exist"}},
        {"database without the schema",
         {"--db", QString::fromStdString(empty.uri()), "sql", "select 1 x from dual"},
         {},
         {"is not a Vargo database", QString::fromStdString(empty.name())}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HostRun r = runHost(c.args, c.env);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        for (const QString& part : c.expected)
            EXPECT_TRUE(r.err.contains(part)) << r.err.toStdString() << "\n  lacks: " << part.toStdString();
    }
}
