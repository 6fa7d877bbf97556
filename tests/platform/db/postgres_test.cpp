// The access layer on a PostgreSQL server (the throwaway test cluster): the
// same Connection, Database and Query as on a file, through the server engine.

#include "vargo/db/connection.h"
#include "vargo/db/database.h"
#include "vargo/db/query.h"

#include "pg_test.h"
#include "statement_reuse.h"
#include "qt_print.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace vargo::db;

namespace {

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

// Runs SQL as the cluster's superuser on its postgres database.
void admin(const QString& sql)
{
    auto c = pgtest::connect(pgtest::serverUri());
    pgtest::exec(c.get(), sql.toStdString());
}

class PgFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        VARGO_REQUIRE_PG();
        db = std::make_unique<pgtest::TestDatabase>();
        conn = open(qs(db->uri()));
        conn->execNative("CREATE TABLE t (id integer, code numeric(6), valor numeric(15,2), f double precision, "
                         "nome varchar(80), data timestamp(0), foto bytea)");
        host.setDatabaseName(QStringLiteral("Host_Base"));
        host.setHandle(conn.get());
        library.setDatabaseName(kLibraryDatabase);
        library.setHandle(conn.get());
    }
    void TearDown() override
    {
        library.close();
        host.close();
        other.reset();
        conn.reset();
        db.reset();
    }

    std::unique_ptr<Connection> open(const QString& uri, const QString& password = {})
    {
        Connection::Options o;
        o.path = uri;
        o.userName = QStringLiteral("IGNORED_ON_A_SERVER");
        o.password = password;
        return session.openConnection(o);
    }

    int count(const QString& dbName, const QString& where = QStringLiteral("true"))
    {
        Query q(dbName, session);
        q.sql().add(QStringLiteral("SELECT count(*) AS n FROM t WHERE ") + where);
        q.open();
        return static_cast<int>(q.field(0).asInteger());
    }

    // The server process behind the library's connection.
    qint64 libraryBackend()
    {
        Query pid(kLibraryDatabase, session);
        pid.sql().add(QStringLiteral("SELECT pg_backend_pid()"));
        pid.open();
        return pid.field(0).asInteger();
    }

    Session session{QStringLiteral("pg")};
    std::unique_ptr<pgtest::TestDatabase> db;
    std::unique_ptr<Connection> conn;
    std::unique_ptr<Connection> other;
    Database host{session};
    Database library{session};
};

TEST_F(PgFixture, OpensAsTheLoginRoleAndShowsNoSecret)
{
    EXPECT_EQ(conn->engineKind(), EngineKind::PostgreSQL);
    EXPECT_EQ(conn->native(), nullptr);
    // USER is the server's login role, upper-cased as Oracle shows it.
    auto raw = pgtest::connect(db->uri());
    EXPECT_EQ(conn->userName(), QString::fromUtf8(PQuser(raw.get())).toUpper());
    EXPECT_TRUE(conn->displayName().contains(qs(db->name()))) << conn->displayName().toStdString();
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_FALSE(conn->isReadOnly());
    // A component opening a connection of its own from the parameter list.
    Database own(session);
    own.setDatabaseName(QStringLiteral("Own"));
    own.setParams({QStringLiteral("SERVER NAME=") + qs(db->uri())});
    own.open();
    EXPECT_EQ(own.state(), Database::State::Own);
    EXPECT_EQ(count(QStringLiteral("Own")), 0);
    own.close();
    EXPECT_FALSE(own.connected());
}

TEST_F(PgFixture, TypedParametersAndValuesRoundTrip)
{
    struct Row {
        qint64 id;
        QVariant code, valor, f;
        QString nome;
        QVariant data;
        QByteArray foto;
    };
    const Row rows[] = {
        {1, 123456, 1234567.89, 0.1, QStringLiteral("O'Brien \"aspas\" -- não é comentário :nada"), 46023.5,
         QByteArray("\x00\xff\x01'", 4)},
        {2, -7, -0.05, -1e300, QStringLiteral("ação çedilha ÁÉÍÓÚ ü € 😀"), 2.0 + 1.0 / 86400, QByteArray()},
        {3, QVariant(), QVariant(), QVariant(), QString(), QVariant(), QByteArray()}, // NULLs
        {4, 0, 0.0, 0.0, QStringLiteral(""), -1.25, QByteArray("x")}, // '' is NULL; a date before 1899-12-30
    };
    Query ins(QStringLiteral("Host_Base"), session);
    ins.sql().add(QStringLiteral("INSERT INTO t VALUES (:id, :code, :valor, :f, :nome, :data, :foto)"));
    for (const Row& r : rows) {
        ins.paramByName(QStringLiteral("id")).setAsInteger(r.id);
        r.code.isNull() ? ins.paramByName(QStringLiteral("code")).clear(FieldType::Float)
                        : ins.paramByName(QStringLiteral("code")).setAsFloat(r.code.toDouble());
        r.valor.isNull() ? ins.paramByName(QStringLiteral("valor")).clear(FieldType::Float)
                         : ins.paramByName(QStringLiteral("valor")).setAsFloat(r.valor.toDouble());
        r.f.isNull() ? ins.paramByName(QStringLiteral("f")).clear(FieldType::Float)
                     : ins.paramByName(QStringLiteral("f")).setAsFloat(r.f.toDouble());
        ins.paramByName(QStringLiteral("nome")).setAsString(r.nome);
        r.data.isNull() ? ins.paramByName(QStringLiteral("data")).clear(FieldType::DateTime)
                        : ins.paramByName(QStringLiteral("data")).setAsDateTime(r.data.toDouble());
        r.foto.isNull() ? ins.paramByName(QStringLiteral("foto")).clear(FieldType::Blob)
                        : ins.paramByName(QStringLiteral("foto")).setAsBlob(r.foto);
        ins.execSQL();
        EXPECT_EQ(ins.rowsAffected(), 1);
    }

    Query q(kLibraryDatabase, session);
    q.sql().add(QStringLiteral("SELECT id, code, valor, f, nome, data, foto, count(*) OVER () AS total, "
                               "'x' AS literal FROM t ORDER BY id"));
    q.open();
    // Table columns by their declared type, computed numbers as floats (as
    // on the embedded engine).
    const FieldType types[]
        = {FieldType::Integer,  FieldType::Integer, FieldType::Float, FieldType::Float, FieldType::String,
           FieldType::DateTime, FieldType::Blob,    FieldType::Float, FieldType::String};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(q.field(i).dataType(), types[i]) << q.field(i).fieldName().toStdString();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.fieldByName(QStringLiteral("ID")).asInteger(), r.id);
        EXPECT_EQ(q.field(1).value(), r.code.isNull() ? QVariant() : QVariant(r.code.toLongLong()));
        EXPECT_EQ(q.field(2).isNull(), r.valor.isNull());
        EXPECT_DOUBLE_EQ(q.field(2).asFloat(), r.valor.toDouble());
        EXPECT_EQ(q.field(3).asFloat(), r.f.toDouble()); // doubles come back exactly
        EXPECT_EQ(q.field(4).isNull(), r.nome.isEmpty());
        EXPECT_EQ(q.field(4).asString(), r.nome);
        EXPECT_EQ(q.field(5).isNull(), r.data.isNull());
        EXPECT_NEAR(q.field(5).asDateTime(), r.data.toDouble(), 1e-9);
        EXPECT_EQ(q.field(6).asBytes(), r.foto);
        EXPECT_EQ(q.field(7).asInteger(), 4);
        q.next();
    }
    EXPECT_TRUE(q.eof());

    // Parameters compare with what they were stored as.
    Query find(kLibraryDatabase, session);
    find.sql().add(
        QStringLiteral("SELECT id FROM t WHERE nome = :nome AND data = :data AND valor = :valor AND code = :code"));
    find.paramByName(QStringLiteral("nome")).setAsString(rows[0].nome);
    find.paramByName(QStringLiteral("data")).setAsDateTime(rows[0].data.toDouble());
    find.paramByName(QStringLiteral("valor")).setAsFloat(rows[0].valor.toDouble());
    find.paramByName(QStringLiteral("code")).setAsInteger(rows[0].code.toLongLong());
    find.open();
    ASSERT_FALSE(find.eof());
    EXPECT_EQ(find.field(0).asInteger(), 1);
}

// A text set with setAsString meets a number or a date column as Oracle
// converts it (the ERP sets codes AsString); where its place gives it no type
// (`:p IS NULL`, a select list) it stays a text. Either way inside the
// host's transaction, which a failed conversion leaves usable.
TEST_F(PgFixture, TextParametersTakeTheTypeOfTheirPlace)
{
    conn->execNative("INSERT INTO t (id, code, valor, nome, data) VALUES (1, 42, 10.5, 'um', '2026-03-01 00:00:00'),"
                     " (2, 43, 11, 'dois', '2026-03-02 00:00:00')");
    conn->startTransaction();
    struct Case {
        const char* what;
        const char* sql;
        const char* value;
        const char* expected; ///< first column of the first row, or "error"
    };
    const Case cases[] = {
        {"an integer column", "SELECT nome FROM t WHERE id = :p", "2", "dois"},
        {"a numeric column", "SELECT nome FROM t WHERE code = :p", "42", "um"},
        {"a decimal in text", "SELECT nome FROM t WHERE valor = :p", "10.5", "um"},
        {"a date column", "SELECT nome FROM t WHERE data = :p", "2026-03-02", "dois"},
        {"in arithmetic", "SELECT id + :p AS s FROM t WHERE id = 1", "41", "42"},
        {"no place to take a type from", "SELECT :p AS v FROM t WHERE id = 1", "livre", "livre"},
        {"IS NULL", "SELECT nome FROM t WHERE :p IS NULL OR id = 2 ORDER BY id", "x", "dois"},
        {"a text that is no number", "SELECT nome FROM t WHERE id = :p", "um", "error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Query q(QStringLiteral("Host_Base"), session);
        q.sql().add(QString::fromLatin1(c.sql));
        q.paramByName(QStringLiteral("p")).setAsString(QString::fromUtf8(c.value));
        if (std::string(c.expected) == "error") {
            EXPECT_THROW(q.open(), vargo::db::DatabaseError);
            continue;
        }
        // Twice: the second run takes the form the first one found.
        for (int run = 0; run < 2; ++run) {
            q.close();
            q.open();
            ASSERT_FALSE(q.eof());
            EXPECT_EQ(q.field(0).asString(), QString::fromUtf8(c.expected));
        }
    }
    // The failed conversion left the transaction usable.
    EXPECT_TRUE(conn->inTransaction());
    EXPECT_EQ(count(QStringLiteral("Host_Base")), 2);
    conn->rollback();
}

TEST_F(PgFixture, ATranslatorMayNumberTheParametersItself)
{
    // As the dialect's server writer does: $1, $2 ... named by the source's
    // ":NAME", a name written twice being one parameter.
    conn->setTranslator([](const std::string& sql) {
        Connection::Translation t;
        if (sql.find("INSERT") != std::string::npos) {
            t.statements = {"INSERT INTO t (id, nome, code) VALUES ($1, $2, $1 * 10)"};
            t.parameters = {{":ID", ":NOME"}};
        } else {
            t.statements
                = {"SELECT nome, code FROM t WHERE id = $1", "SELECT nome, code FROM t WHERE id = $2 AND $1 IS NOT NULL"};
            t.parameters = {{":ID"}, {":NOME", ":ID"}};
        }
        return t;
    });
    Query ins(kLibraryDatabase, session);
    ins.sql().add(QStringLiteral("INSERT :id :nome"));
    ins.paramByName(QStringLiteral("id")).setAsInteger(7);
    ins.paramByName(QStringLiteral("nome")).setAsString(QStringLiteral("sete"));
    ins.execSQL();
    Query q(kLibraryDatabase, session);
    q.sql().add(QStringLiteral("SELECT :id :nome"));
    q.paramByName(QStringLiteral("id")).setAsInteger(7);
    q.paramByName(QStringLiteral("nome")).setAsString(QStringLiteral("x"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("sete"));
    EXPECT_EQ(q.field(1).asInteger(), 70);
    conn->setTranslator({});
}

TEST_F(PgFixture, LargeResultsArriveInBatches)
{
    // The server computes rows as they are fetched: the division by zero at
    // row 150,000 is not met while the first rows are read.
    Query q(kLibraryDatabase, session);
    q.sql().add(QStringLiteral("SELECT n, 1 / (150000 - n) AS x FROM generate_series(1, 300000) n"));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
    for (int i = 0; i < 5000; ++i)
        q.next();
    EXPECT_EQ(q.field(0).asInteger(), 5001);
    EXPECT_THROW(
        {
            while (!q.eof())
                q.next();
        },
        DatabaseError);
    q.close();
    // The connection goes on.
    EXPECT_EQ(count(kLibraryDatabase), 0);

    // A million rows through the engine: one row buffer, one batch at a time.
    auto st = conn->engine().prepare("SELECT n, repeat('x', 100) FROM generate_series(1, 1000000) n");
    ASSERT_TRUE(st->open({}));
    RowBuffer row;
    qint64 rows = 0, sum = 0;
    while (st->fetch(row)) {
        ++rows;
        sum += row.integer(0);
        ASSERT_EQ(row.bytes(1).size(), 100u);
    }
    EXPECT_EQ(rows, 1000000);
    EXPECT_EQ(sum, qint64(1000000) * 1000001 / 2);
}

TEST_F(PgFixture, StatementsInterleaveAndWritesCommitAtOnce)
{
    conn->execNative("INSERT INTO t (id) SELECT generate_series(1, 1000)");
    other = open(qs(db->uri()));
    Database watcher(session);
    watcher.setDatabaseName(QStringLiteral("Watcher"));
    watcher.setHandle(other.get());

    Query outer(kLibraryDatabase, session), inner(kLibraryDatabase, session);
    outer.sql().add(QStringLiteral("SELECT id FROM t ORDER BY id"));
    outer.open();
    inner.sql().add(QStringLiteral("SELECT id FROM t WHERE id > 900 ORDER BY id DESC"));
    inner.open();
    EXPECT_EQ(inner.field(0).asInteger(), 1000);
    // A write while both are open is committed as it runs, as without them.
    Query upd(kLibraryDatabase, session);
    upd.sql().add(QStringLiteral("UPDATE t SET nome = 'visto' WHERE id <= 10"));
    upd.execSQL();
    EXPECT_EQ(upd.rowsAffected(), 10);
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(count(QStringLiteral("Watcher"), QStringLiteral("nome = 'visto'")), 10);
    // Both statements read on to their ends.
    int n = 0;
    for (; !outer.eof(); outer.next())
        EXPECT_EQ(outer.field(0).asInteger(), ++n);
    EXPECT_EQ(n, 1000);
    EXPECT_EQ(inner.recordCount(), 100);
}

TEST_F(PgFixture, RunsOfOneTextEachSeeTheirOwnValuesAndRows)
{
    conn->execNative("INSERT INTO t (id) VALUES (1), (2), (3)");
    checkStatementReuse(session, kLibraryDatabase);
}

TEST_F(PgFixture, TheAdoptedConnectionSeesTheHostsUncommittedRows)
{
    other = open(qs(db->uri()));
    Database watcher(session);
    watcher.setDatabaseName(QStringLiteral("Watcher"));
    watcher.setHandle(other.get());

    conn->startTransaction();
    EXPECT_TRUE(conn->inTransaction());
    Query ins(QStringLiteral("Host_Base"), session);
    ins.sql().add(QStringLiteral("INSERT INTO t (id, nome) VALUES (:id, :nome)"));
    ins.paramByName(QStringLiteral("id")).setAsInteger(1);
    ins.paramByName(QStringLiteral("nome")).setAsString(QStringLiteral("da sessão"));
    ins.execSQL();
    EXPECT_EQ(count(kLibraryDatabase), 1); // the library, on the host's connection
    EXPECT_EQ(count(QStringLiteral("Watcher")), 0); // another connection

    // A failing statement leaves the transaction and what it wrote, as on the
    // embedded engine.
    Query bad(kLibraryDatabase, session);
    bad.sql().add(QStringLiteral("INSERT INTO t (id) VALUES ('não é número')"));
    EXPECT_THROW(bad.execSQL(), DatabaseError);
    EXPECT_TRUE(conn->inTransaction());
    EXPECT_EQ(count(kLibraryDatabase), 1);

    // A query open across the commit reads on.
    conn->execNative("INSERT INTO t (id) SELECT generate_series(2, 3000)");
    Query walk(kLibraryDatabase, session);
    walk.sql().add(QStringLiteral("SELECT id FROM t ORDER BY id"));
    walk.open();
    conn->commit();
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(walk.recordCount(), 3000);
    EXPECT_EQ(count(QStringLiteral("Watcher")), 3000);

    conn->startTransaction();
    conn->execNative("DELETE FROM t");
    EXPECT_EQ(count(kLibraryDatabase), 0);
    conn->rollback();
    EXPECT_EQ(count(kLibraryDatabase), 3000);
}

TEST_F(PgFixture, ReadOnlyScopeRefusesWritesInAndOutOfATransaction)
{
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction);
        if (inTransaction)
            conn->startTransaction();
        {
            Connection::ReadOnlyScope scope(*conn);
            EXPECT_EQ(count(kLibraryDatabase), inTransaction ? 1 : 0);
            try {
                conn->execNative("INSERT INTO t (id) VALUES (1)");
                ADD_FAILURE() << "a write ran in a read-only scope";
            } catch (const DatabaseError& e) {
                EXPECT_EQ(e.kind(), DatabaseError::Kind::ReadOnly) << e.message().toStdString();
            }
            EXPECT_EQ(conn->inTransaction(), inTransaction);
        }
        conn->execNative("INSERT INTO t (id) VALUES (2)");
        if (inTransaction)
            conn->commit();
    }
    EXPECT_EQ(count(kLibraryDatabase), 2);
}

TEST_F(PgFixture, ALostConnectionIsNamedInTheMessage)
{
    conn->execNative("INSERT INTO t (id) SELECT generate_series(1, 20000)");
    const qint64 backend = libraryBackend();

    Query q(kLibraryDatabase, session);
    q.sql().add(QStringLiteral("SELECT id FROM t"));
    q.open();
    admin(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
    try {
        while (!q.eof())
            q.next();
        FAIL() << "the rows went on after the server ended the connection";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::Connection) << e.message().toStdString();
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Lost the connection to the database server")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(qs(db->name()))) << e.message().toStdString();
    }
    q.close();
    EXPECT_THROW(count(kLibraryDatabase), DatabaseError);
}

TEST_F(PgFixture, WrongPasswordsAreRefusedWithoutShowingThem)
{
    const QString role = qs(db->name()) + QStringLiteral("_login");
    admin(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'certa-123'").arg(role));
    struct Cleanup {
        QString role;
        ~Cleanup()
        {
            try {
                admin(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
            } catch (...) {
            }
        }
    } cleanup{role};
    admin(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(qs(db->name()), role));

    const QString secret = QStringLiteral("errada-987");
    std::unique_ptr<Connection> c;
    try {
        c = open(qs(db->uri(role.toStdString())), secret);
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::Connection);
        EXPECT_TRUE(e.message().contains(QStringLiteral("password authentication failed"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(qs(db->name()))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(secret)) << e.message().toStdString();
    }
    if (c)
        GTEST_SKIP() << "the test cluster lets " << role.toStdString() << " in without a password";

    // The right password from the installation settings, or from a password
    // file (PGPASSFILE, as for psql).
    EXPECT_EQ(open(qs(db->uri(role.toStdString())), QStringLiteral("certa-123"))->userName(), role.toUpper());
    QTemporaryDir dir;
    QFile pass(dir.filePath(QStringLiteral("pgpass")));
    ASSERT_TRUE(pass.open(QIODevice::WriteOnly));
    pass.write(QStringLiteral("*:*:*:%1:certa-123\n").arg(role).toUtf8());
    pass.close();
    pass.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray saved = qgetenv("PGPASSFILE");
    qputenv("PGPASSFILE", pass.fileName().toLocal8Bit());
    EXPECT_EQ(open(qs(db->uri(role.toStdString())))->userName(), role.toUpper());
    saved.isNull() ? qunsetenv("PGPASSFILE") : qputenv("PGPASSFILE", saved);
}

TEST(PgConnect, ServersThatCannotBeReachedGiveClearErrors)
{
    VARGO_REQUIRE_PG();
    QTemporaryDir empty;
    Session session(QStringLiteral("pg-errors"));
    struct Case {
        const char* what;
        QString uri;
        QStringList expected;
    };
    const Case cases[] = {
        {"server down",
         QStringLiteral("postgresql:///postgres?host=%1&port=5999").arg(empty.path()),
         {QStringLiteral("Cannot connect to the database server"), empty.path(), QStringLiteral("5999"),
          QStringLiteral("No such file or directory")}},
        {"unknown database",
         qs(pgtest::uriFor(pgtest::serverUri(), "vargo_nao_existe")),
         {QStringLiteral("Cannot connect to the database server"),
          QStringLiteral("database \"vargo_nao_existe\" does not exist")}},
        {"unknown host",
         QStringLiteral("postgresql://vargo-no-such-host.invalid:5432/x"),
         {QStringLiteral("Cannot connect to the database server"), QStringLiteral("vargo-no-such-host.invalid")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Connection::Options o;
        o.path = c.uri;
        try {
            session.openConnection(o);
            ADD_FAILURE() << "connected";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.kind(), DatabaseError::Kind::Connection);
            for (const QString& part : c.expected)
                EXPECT_TRUE(e.message().contains(part)) << e.message().toStdString() << "\n  lacks: " << part.toStdString();
        }
    }
}

} // namespace

// No server is needed to refuse a password in the address.
TEST(PgConnect, APasswordInTheAddressIsRefusedUnshown)
{
    const QString uris[] = {
        QStringLiteral("postgresql://vargo:segredo-1@db.example:5432/erp"),
        QStringLiteral("postgres://vargo:segredo-1@/erp?host=/tmp"),
        QStringLiteral("postgresql:///erp?user=vargo&password=segredo-1"),
        QStringLiteral("POSTGRESQL://db.example/erp?sslmode=disable&password=segredo-1&user=vargo"),
    };
    Session session(QStringLiteral("pg-refusal"));
    for (const QString& uri : uris) {
        SCOPED_TRACE(uri.toStdString());
        EXPECT_TRUE(Connection::isServerUri(uri));
        EXPECT_TRUE(Connection::uriHoldsPassword(uri));
        Connection::Options o;
        o.path = uri;
        try {
            session.openConnection(o);
            ADD_FAILURE() << "opened";
        } catch (const DatabaseError& e) {
            EXPECT_FALSE(e.message().contains(QStringLiteral("segredo"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("~/.pgpass"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("erp"))) << e.message().toStdString();
        }
    }
    EXPECT_FALSE(Connection::uriHoldsPassword(QStringLiteral("postgresql://vargo@db.example/erp?sslmode=require")));
    EXPECT_FALSE(Connection::uriHoldsPassword(QStringLiteral("/tmp/user:pw@x.db")));
    EXPECT_FALSE(Connection::isServerUri(QStringLiteral("demo/postgresql.db")));
}

// ---------------------------------------------------------------- plans kept per connection

namespace {

struct KeptPlan {
    std::string statement;
    qint64 generic = 0;
    qint64 custom = 0;
};

// The statements the server keeps prepared for `conn`'s session whose text
// holds `marker`, read on its own handle between two of its runs.
std::vector<KeptPlan> keptPlans(Connection& conn, const std::string& marker)
{
    auto* pg = static_cast<PGconn*>(conn.engine().nativeHandle());
    std::unique_ptr<PGresult, decltype(&PQclear)> r(
        PQexec(pg, "SELECT statement, generic_plans, custom_plans FROM pg_prepared_statements"), &PQclear);
    EXPECT_EQ(PQresultStatus(r.get()), PGRES_TUPLES_OK) << PQerrorMessage(pg);
    std::vector<KeptPlan> plans;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        const std::string text = PQgetvalue(r.get(), i, 0);
        if (text.find(marker) != std::string::npos)
            plans.push_back({text, std::atoll(PQgetvalue(r.get(), i, 1)), std::atoll(PQgetvalue(r.get(), i, 2))});
    }
    return plans;
}

// The ids of one run of `q` with :LO = lo.
std::vector<qint64> idsFrom(Query& q, qint64 lo)
{
    q.close();
    q.paramByName(QStringLiteral("LO")).setAsInteger(lo);
    q.open();
    return readIds(q);
}

} // namespace

TEST_F(PgFixture, ARepeatedStatementIsPlannedOnceOnItsConnection)
{
    conn->execNative("INSERT INTO t (id, nome) SELECT n, 'n' || n FROM generate_series(1, 50) n");
    Query q(kLibraryDatabase, session);
    q.sql().add(QStringLiteral("SELECT id /* kept */ FROM t WHERE id >= :LO AND id < :LO + 3 ORDER BY id"));
    for (qint64 lo = 1; lo <= 8; ++lo)
        EXPECT_EQ(idsFrom(q, lo), (std::vector<qint64>{lo, lo + 1, lo + 2}));
    // The first run planned it for its values; the seven after it ran one
    // statement kept on the server, on one plan made once.
    std::vector<KeptPlan> plans = keptPlans(*conn, "/* kept */");
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0].generic, 7);
    EXPECT_EQ(plans[0].custom, 0);
    // That setting was for those runs only.
    Query mode(kLibraryDatabase, session);
    mode.sql().add(QStringLiteral("SELECT current_setting('plan_cache_mode') AS m"));
    mode.open();
    EXPECT_EQ(mode.field(0).asString(), QStringLiteral("auto"));

    // Writes too: each run changes its own rows.
    Query upd(kLibraryDatabase, session);
    upd.sql().add(QStringLiteral("UPDATE t /* kept write */ SET nome = :NOME WHERE id <= :ATE"));
    for (int ate = 1; ate <= 4; ++ate) {
        upd.paramByName(QStringLiteral("NOME")).setAsString(QStringLiteral("run %1").arg(ate));
        upd.paramByName(QStringLiteral("ATE")).setAsInteger(ate * 10);
        upd.execSQL();
        EXPECT_EQ(upd.rowsAffected(), ate * 10);
    }
    EXPECT_EQ(count(kLibraryDatabase, QStringLiteral("nome = 'run 4'")), 40);
    ASSERT_EQ(keptPlans(*conn, "/* kept write */").size(), 1u);

    // A text whose place gives its type only as text is kept too (prepared
    // again with the texts typed); an empty text is NULL there as before.
    Query byName(kLibraryDatabase, session);
    byName.sql().add(QStringLiteral("SELECT count(*) /* kept text */ AS n FROM t WHERE :NOME IS NULL OR nome = :NOME"));
    const struct {
        const char* nome;
        qint64 rows;
    } byNameCases[] = {{"n45", 1}, {"run 4", 40}, {"", 50}, {"zzz", 0}, {"n50", 1}};
    for (const auto& c : byNameCases) {
        SCOPED_TRACE(c.nome);
        byName.close();
        byName.paramByName(QStringLiteral("NOME")).setAsString(QString::fromUtf8(c.nome));
        byName.open();
        EXPECT_EQ(byName.field(0).asInteger(), c.rows);
    }
    byName.close();
    EXPECT_EQ(keptPlans(*conn, "/* kept text */").size(), 1u);

    // Freed with its statement: a connection's kept statements do not grow
    // without end (the cache keeps 32 texts).
    for (int k = 0; k < 60; ++k) {
        Query once(kLibraryDatabase, session);
        once.sql().add(QStringLiteral("SELECT %1 /* kept many */ AS k").arg(k));
        once.open();
        once.close();
        once.open();
        EXPECT_EQ(once.field(0).asInteger(), k);
    }
    EXPECT_LE(keptPlans(*conn, "/* kept many */").size(), 32u);
}

TEST_F(PgFixture, AKeptStatementReadsBesideOthersOnItsConnection)
{
    conn->execNative("INSERT INTO t (id) SELECT generate_series(1, 20000)");
    Query small(kLibraryDatabase, session);
    small.sql().add(QStringLiteral("SELECT id FROM t WHERE id >= :LO AND id < :LO + 5 ORDER BY id"));
    EXPECT_EQ(idsFrom(small, 1).size(), 5u);

    // A large result through its cursor, and the kept statement run again
    // and again while it is half read; a write in the middle of each.
    Query big(kLibraryDatabase, session);
    big.sql().add(QStringLiteral("SELECT id FROM t ORDER BY id"));
    big.open();
    Query upd(kLibraryDatabase, session);
    upd.sql().add(QStringLiteral("UPDATE t SET nome = 'lido' WHERE id = :ID"));
    qint64 expected = 1;
    for (qint64 lo = 100; lo < 20000; lo += 997) {
        small.close();
        small.paramByName(QStringLiteral("LO")).setAsInteger(lo);
        small.open();
        for (int i = 0; i < 2 && !big.eof(); ++i, big.next())
            ASSERT_EQ(big.field(0).asInteger(), expected++);
        upd.paramByName(QStringLiteral("ID")).setAsInteger(lo);
        upd.execSQL();
        EXPECT_EQ(upd.rowsAffected(), 1);
        EXPECT_EQ(readIds(small), (std::vector<qint64>{lo, lo + 1, lo + 2, lo + 3, lo + 4}));
        for (int i = 0; i < 1500 && !big.eof(); ++i, big.next())
            ASSERT_EQ(big.field(0).asInteger(), expected++);
    }
    for (; !big.eof(); big.next())
        ASSERT_EQ(big.field(0).asInteger(), expected++);
    EXPECT_EQ(expected, 20001);
    EXPECT_EQ(count(kLibraryDatabase, QStringLiteral("nome = 'lido'")), 20);

    // A repeated statement whose rows grow past a batch goes back to its
    // cursor (its rows are not all held here); a small one is kept again.
    Query wide(kLibraryDatabase, session);
    wide.sql().add(QStringLiteral("SELECT id /* wide */ FROM t WHERE id >= :LO ORDER BY id"));
    for (const qint64 lo : {19990, 19995, 1, 1, 19999}) {
        SCOPED_TRACE(lo);
        const std::vector<qint64> ids = idsFrom(wide, lo);
        ASSERT_EQ(ids.size(), static_cast<size_t>(20001 - lo));
        EXPECT_EQ(ids.back(), 20000);
    }
}

TEST_F(PgFixture, AKeptStatementOutlivesFailuresInTheTransaction)
{
    conn->execNative("INSERT INTO t (id) VALUES (1), (2), (3)");
    conn->startTransaction();
    Query q(kLibraryDatabase, session);
    q.sql().add(QStringLiteral("SELECT id /* in tx */, 6 / (id - :ZERO_AT) AS x FROM t WHERE id >= :LO ORDER BY id"));
    Query ins(kLibraryDatabase, session);
    ins.sql().add(QStringLiteral("INSERT INTO t (id) VALUES (:ID)"));
    Query bad(kLibraryDatabase, session);
    bad.sql().add(QStringLiteral("INSERT INTO t (id) VALUES ('não é número')"));
    for (qint64 run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        q.close();
        q.paramByName(QStringLiteral("ZERO_AT")).setAsInteger(0);
        q.paramByName(QStringLiteral("LO")).setAsInteger(run);
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), run);
        q.close();
        // Failures between the runs: another statement's, and the kept
        // statement's own (division by zero at one of its rows).
        EXPECT_THROW(bad.execSQL(), DatabaseError);
        q.paramByName(QStringLiteral("ZERO_AT")).setAsInteger(3);
        q.paramByName(QStringLiteral("LO")).setAsInteger(1);
        EXPECT_THROW(
            {
                q.open();
                readIds(q);
            },
            DatabaseError);
        q.close();
        EXPECT_TRUE(conn->inTransaction());
        ins.paramByName(QStringLiteral("ID")).setAsInteger(100 + run);
        ins.execSQL();
    }
    EXPECT_EQ(keptPlans(*conn, "/* in tx */").size(), 1u);
    conn->rollback();
    EXPECT_EQ(count(kLibraryDatabase), 3);
    // Kept across the rollback too.
    q.paramByName(QStringLiteral("ZERO_AT")).setAsInteger(0);
    EXPECT_EQ(idsFrom(q, 2), (std::vector<qint64>{2, 3}));
    std::vector<KeptPlan> plans = keptPlans(*conn, "/* in tx */");
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0].custom, 0);
}

TEST_F(PgFixture, AKeptStatementLostByTheSessionIsPreparedAgain)
{
    conn->execNative("INSERT INTO t (id) VALUES (1), (2), (3)");
    Query q(kLibraryDatabase, session);
    q.sql().add(QStringLiteral("SELECT * /* again */ FROM t WHERE id >= :LO ORDER BY id"));
    EXPECT_EQ(idsFrom(q, 1).size(), 3u);
    EXPECT_EQ(idsFrom(q, 2).size(), 2u);
    ASSERT_EQ(keptPlans(*conn, "/* again */").size(), 1u);
    // The session forgets its prepared statements (as a new session would
    // not have them): the next run prepares the text again.
    conn->execNative("DEALLOCATE ALL");
    EXPECT_EQ(idsFrom(q, 3), (std::vector<qint64>{3}));
    EXPECT_EQ(keptPlans(*conn, "/* again */").size(), 1u);
    // The table changes its columns under the kept plan; inside a
    // transaction the retry leaves the transaction usable.
    conn->execNative("ALTER TABLE t ADD COLUMN extra integer DEFAULT 7");
    conn->startTransaction();
    q.close();
    q.paramByName(QStringLiteral("LO")).setAsInteger(1);
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("extra")).asInteger(), 7);
    EXPECT_EQ(readIds(q).size(), 3u);
    EXPECT_TRUE(conn->inTransaction());
    EXPECT_EQ(count(kLibraryDatabase), 3);
    conn->commit();
}

TEST_F(PgFixture, ALostConnectionDuringAKeptStatementIsNamedInTheMessage)
{
    conn->execNative("INSERT INTO t (id) SELECT generate_series(1, 100)");
    const qint64 backend = libraryBackend();

    Query q(kLibraryDatabase, session);
    q.sql().add(QStringLiteral("SELECT id FROM t WHERE id >= :LO ORDER BY id"));
    EXPECT_EQ(idsFrom(q, 1).size(), 100u);
    EXPECT_EQ(idsFrom(q, 50).size(), 51u); // kept now
    q.close();
    q.paramByName(QStringLiteral("LO")).setAsInteger(90);
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 90);
    admin(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
    // The rows already here read on; the next run meets the lost connection.
    EXPECT_EQ(readIds(q).size(), 11u);
    q.close();
    q.paramByName(QStringLiteral("LO")).setAsInteger(95);
    try {
        q.open();
        FAIL() << "the statement ran after the server ended the connection";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::Connection) << e.message().toStdString();
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Lost the connection to the database server")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(qs(db->name()))) << e.message().toStdString();
    }
    q.close();
    EXPECT_THROW(count(kLibraryDatabase), DatabaseError);
}
