// Reading rows through the access layer: the SQLite file and a PostgreSQL
// server side by side, the same table and statements on both.
//
//   build/bin/bench_db_engines     # the file only
//   VARGO_BENCH_PG='postgresql:///postgres?host=/tmp/x&port=5432&user=postgres' build/bin/bench_db_engines
//                                  # and the server (a superuser URI: a database is created and dropped)
//
// EngineFetch reads typed rows straight from the engine (no QVariant);
// QueryWalk walks a Query to its end (the dataset keeps every row);
// SmallQuery runs one parameterized single-row SELECT, outside and inside a
// transaction (on the server each statement inside runs in a savepoint).

#include "vargo/db/connection.h"
#include "vargo/db/database.h"
#include "vargo/db/query.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <string>

using namespace vargo::db;

namespace {

constexpr int kRows = 200000;

void adminExec(const std::string& uri, const std::string& sql)
{
    PGconn* c = PQconnectdb(uri.c_str());
    PGresult* r = PQstatus(c) == CONNECTION_OK ? PQexec(c, sql.c_str()) : nullptr;
    const bool ok = r && (PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK);
    const std::string err = PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    if (!ok)
        throw std::runtime_error(sql + ": " + err);
}

struct Engines {
    QTemporaryDir dir;
    Session session{QStringLiteral("bench")};
    std::unique_ptr<Connection> file, server;
    std::unique_ptr<Database> fileDb, serverDb;
    std::string admin, dbName;

    Engines()
    {
        Connection::Options o;
        o.path = dir.filePath(QStringLiteral("bench.db"));
        o.create = true;
        file = session.openConnection(o);
        file->execNative(
            QStringLiteral("CREATE TABLE t (id INTEGER, valor NUMBER(15,2), nome VARCHAR2(60), data DATE);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO t SELECT i, i * 1.25, 'cliente número ' || i, 45000 + i % 400 + 0.5 FROM n;"
                           "CREATE INDEX t_id ON t (id)")
                .arg(kRows));
        fileDb = std::make_unique<Database>(session);
        fileDb->setDatabaseName(QStringLiteral("File"));
        fileDb->setHandle(file.get());

        const char* env = std::getenv("VARGO_BENCH_PG");
        if (!env || !*env)
            return;
        admin = env;
        dbName = "vargo_bench_" + std::to_string(::getpid());
        adminExec(admin, "CREATE DATABASE " + dbName);
        const std::string base = admin.substr(0, admin.find('?'));
        const std::string query = admin.find('?') == std::string::npos ? "" : admin.substr(admin.find('?'));
        o = {};
        o.path = QString::fromStdString(base.substr(0, base.rfind('/') + 1) + dbName + query);
        server = session.openConnection(o);
        server->execNative(
            QStringLiteral("CREATE TABLE t (id integer, valor numeric(15,2), nome varchar(60), data timestamp(0));"
                           "INSERT INTO t SELECT i, i * 1.25, 'cliente número ' || i, "
                           "  timestamp '1899-12-30' + (45000 + i % 400) * interval '1 day' + interval '12 hours' "
                           "FROM generate_series(1, %1) i;"
                           "CREATE INDEX t_id ON t (id); ANALYZE t")
                .arg(kRows));
        serverDb = std::make_unique<Database>(session);
        serverDb->setDatabaseName(QStringLiteral("Server"));
        serverDb->setHandle(server.get());
    }
    ~Engines()
    {
        serverDb.reset();
        server.reset();
        if (!dbName.empty())
            adminExec(admin, "DROP DATABASE IF EXISTS " + dbName + " WITH (FORCE)");
    }
    Connection* connection(int engine) { return engine == 0 ? file.get() : server.get(); }
};

Engines& engines()
{
    static Engines e;
    return e;
}

bool pick(benchmark::State& state, Connection*& conn)
{
    conn = engines().connection(static_cast<int>(state.range(0)));
    if (!conn)
        state.SkipWithError("VARGO_BENCH_PG is not set");
    state.SetLabel(state.range(0) == 0 ? "sqlite file" : "postgresql");
    return conn != nullptr;
}

void EngineFetch(benchmark::State& state)
{
    Connection* conn = nullptr;
    if (!pick(state, conn))
        return;
    RowBuffer row;
    for (auto _ : state) {
        auto st = conn->engine().prepare("SELECT id, valor, nome, data FROM t");
        st->open({});
        qint64 n = 0;
        while (st->fetch(row))
            ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(EngineFetch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void QueryWalk(benchmark::State& state)
{
    Connection* conn = nullptr;
    if (!pick(state, conn))
        return;
    for (auto _ : state) {
        Query q(state.range(0) == 0 ? QStringLiteral("File") : QStringLiteral("Server"), engines().session);
        q.sql().add(QStringLiteral("SELECT id, valor, nome, data FROM t"));
        q.open();
        double sum = 0;
        for (; !q.eof(); q.next())
            sum += q.field(1).asFloat();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(QueryWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void SmallQuery(benchmark::State& state)
{
    Connection* conn = nullptr;
    if (!pick(state, conn))
        return;
    const bool inTransaction = state.range(1) != 0;
    if (inTransaction)
        conn->startTransaction();
    Query q(state.range(0) == 0 ? QStringLiteral("File") : QStringLiteral("Server"), engines().session);
    q.sql().add(QStringLiteral("SELECT nome FROM t WHERE id = :id"));
    qint64 id = 0;
    for (auto _ : state) {
        q.close();
        q.paramByName(QStringLiteral("id")).setAsInteger(++id % kRows + 1);
        q.open();
        benchmark::DoNotOptimize(q.field(0).asString());
    }
    q.close();
    if (inTransaction)
        conn->rollback();
    state.SetLabel(std::string(state.range(0) == 0 ? "sqlite file" : "postgresql")
                   + (inTransaction ? ", in a transaction" : ""));
}
BENCHMARK(SmallQuery)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMicrosecond);

} // namespace
