// The engine root on a server connection: the session's search path and
// clock offset, the check for this system's schema, and the file engine set up as before on
// the same process.
#include "pg_test.h"

#include "vargo/db/connection.h"
#include "vargo/db/query.h"
#include "vargo/engine/engine.h"

#include <QTemporaryDir>

using namespace vargo;

TEST(EngineRoot, ServerConnectionsGetTheirSessionSetup)
{
    VARGO_REQUIRE_PG();
    pgtest::TestDatabase empty;
    engine::EngineConfig config;
    config.clockOffsetDays = 0.25;
    engine::installEmbeddedEngine(config);
    db::Session session(QStringLiteral("root"));
    db::Connection::Options o;
    o.path = QString::fromStdString(empty.uri());
    auto conn = session.openConnection(o);
    EXPECT_FALSE(engine::isVargoDatabase(*conn));

    // A role's own schema does not hide the public one.
    conn->execNative(QStringLiteral("CREATE SCHEMA \"$user\"; CREATE TABLE public.\"DUAL\" (\"DUMMY\" varchar(1));"
                                    "CREATE TABLE \"$user\".\"DUAL\" (\"OTHER\" int)"));
    conn->execNative(QStringLiteral("CREATE SCHEMA \"VARGO\"; CREATE TABLE \"VARGO\".\"VARGO_SESSION\" (name varchar(60))"));
    EXPECT_TRUE(engine::isVargoDatabase(*conn));
    conn->execNative(QStringLiteral("INSERT INTO \"DUAL\" VALUES ('X')"));
    db::Database database(session);
    database.setDatabaseName(QStringLiteral("Root"));
    database.setHandle(conn.get());
    // The library's statements are translated by the PostgreSQL writer.
    const auto onServer = conn->translate(QStringLiteral("SELECT dummy FROM dual"));
    ASSERT_EQ(onServer.size(), 1u);
    EXPECT_NE(onServer.front().find("\"DUMMY\""), std::string::npos) << onServer.front();
    // The setting is read with a native statement, as written.
    conn->setTranslator({});
    db::Query q(QStringLiteral("Root"), session);
    q.sql().add(QStringLiteral("SELECT \"DUMMY\", current_setting('vargo.clock_offset_days') FROM public.\"DUAL\""));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("X"));
    EXPECT_EQ(q.field(1).asString(), QStringLiteral("0.25"));
    q.close();
    // The offset changes on open connections too.
    engine::setServerClockOffset(-0.5);
    q.open();
    EXPECT_EQ(q.field(1).asString(), QStringLiteral("-0.5"));
    q.close();
    engine::setServerClockOffset(0);

    // A file in the same process keeps the embedded setup (translator,
    // server routines, session tables).
    QTemporaryDir dir;
    o = {};
    o.path = dir.filePath(QStringLiteral("x.db"));
    o.create = true;
    auto file = session.openConnection(o);
    EXPECT_EQ(file->engineKind(), db::EngineKind::SQLite);
    const auto translated = file->translate(QStringLiteral("SELECT 1 FROM VARGO.CONFIG_VARGO"));
    ASSERT_EQ(translated.size(), 1u);
    EXPECT_NE(translated.front().find("VARGO__CONFIG_VARGO"), std::string::npos) << translated.front();
}
