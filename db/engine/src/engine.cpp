#include "vargo/engine/engine.h"

#include "vargo/app/settings.h"
#include "vargo/db/connection.h"
#include "vargo/dbserver/dbserver.h"
#include "vargo/dbserver/pg_server.h"
#include "vargo/oradialect/runtime.h"
#include "vargo/oradialect/translator.h"

#include <sqlite3.h>

#include <memory>
#include <mutex>
#include <vector>

namespace vargo::engine {

namespace {

// A server connection, as long as it lives (kept alive by the connection).
struct ServerSession {
    db::Connection* connection;
};

struct Registry {
    std::mutex mutex;
    EngineConfig config;
    std::vector<std::weak_ptr<ora::SessionState>> states;
    std::vector<std::weak_ptr<ServerSession>> servers;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// The parameter names of a translation for a target that numbers them ($1,
// $2 ... on a server); none where the statements keep ":NAME".
template <typename T> std::vector<std::vector<std::string>> parametersOf(const T& translated)
{
    if constexpr (requires { translated.parameters; })
        return translated.parameters;
    else
        return {};
}

// The translator of the library's Oracle-dialect statements, per connection.
void installTranslator(db::Connection& connection, std::shared_ptr<ora::Translator> translator)
{
    translator->setRoutines(dbserver::routineNames());
    if (translator->target() == ora::Target::PostgreSQL)
        translator->setInlineRoutines(dbserver::postgresInlineRoutines());
    connection.keepAlive(translator);
    connection.setTranslator([translator](const std::string& sql) {
        const ora::Translated& t = translator->translate(sql);
        return db::Connection::Translation{t.statements, parametersOf(t), t.longNames};
    });
}

// Where a server connection finds unqualified names (DUAL); the translated
// statements name every schema ("VARGO"."TABLE", ora.NVL), whatever schema
// a role of the same name may have.
constexpr const char* kServerSearchPath = "SET search_path TO public";

void setupEmbedded(db::Connection& connection, const EngineConfig& config)
{
    // Write-ahead logging lets many programs read while one writes. The mode
    // is stored in the file, so only this system's own database is switched:
    // a file the program then refuses (another program's, an empty one) stays
    // as it was. A connection that cannot switch (another holds the file in
    // the old mode) keeps working as it is.
    if (!connection.isReadOnly() && dbserver::isVargoDatabase(connection.native()))
        sqlite3_exec(connection.native(), "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);

    // Page cache and temporary storage per connection. The report statements
    // read a good part of the database (the whole period's settled lines)
    // and sort tens of thousands of wide rows: with SQLite's defaults (2 MiB
    // cache) they re-read pages through pread far more often. 16 MiB of cache
    // (negative cache_size is in KiB) keeps the hot pages; a sort keeps about
    // as much in memory and goes on in temporary files (unnamed, gone with
    // the statement) past it. Neither grows with the database or the rows:
    // sorts held in memory and a mapped file did, to twice the database's
    // size in a report over a year of a large one.
    {
        char* err = nullptr;
        sqlite3_exec(connection.native(), "PRAGMA cache_size = -16384; PRAGMA temp_store = FILE; PRAGMA mmap_size = 0",
                     nullptr, nullptr, &err);
        sqlite3_free(err); // tuning only: a refused pragma leaves SQLite's default
    }

    auto state = std::make_shared<ora::SessionState>();
    state->userName = connection.userName().toStdString();
    state->clockOffsetDays = config.clockOffsetDays;
    ora::installRuntime(connection.native(), state.get());
    connection.keepAlive(state);
    {
        std::lock_guard lock(registry().mutex);
        auto& states = registry().states;
        std::erase_if(states, [](const auto& w) { return w.expired(); });
        states.push_back(state);
    }

    dbserver::ServerConfig server;
    server.rolePassword = config.rolePassword.toStdString();
    dbserver::installServerRoutines(connection.native(), server);
    dbserver::installSessionTables(connection.native());

    installTranslator(connection, std::make_shared<ora::Translator>());
}

// A PostgreSQL server: the schemas, routines and per-session state live on
// the server (created by the schema script); the connection only needs its
// search path and the translator's PostgreSQL writer.
// SYSDATE = the server's clock + this offset (read by the server's Oracle
// built-ins; a session setting, no server configuration).
void setServerClock(db::Connection& connection, double days)
{
    connection.execNative(
        QStringLiteral("SELECT set_config('vargo.clock_offset_days', '%1', false)").arg(QString::number(days, 'g', 17)));
}

void setupServer(db::Connection& connection, const EngineConfig& config)
{
    connection.execNative(QString::fromLatin1(kServerSearchPath));
    setServerClock(connection, config.clockOffsetDays);
    auto session = std::make_shared<ServerSession>(ServerSession{&connection});
    connection.keepAlive(session);
    {
        std::lock_guard lock(registry().mutex);
        auto& servers = registry().servers;
        std::erase_if(servers, [](const auto& w) { return w.expired(); });
        servers.push_back(session);
    }
    installTranslator(connection, std::make_shared<ora::Translator>(ora::Target::PostgreSQL));
}

} // namespace

void setupConnection(db::Connection& connection, const EngineConfig& config)
{
    switch (connection.engineKind()) {
    case db::EngineKind::SQLite:
        setupEmbedded(connection, config);
        return;
    case db::EngineKind::PostgreSQL:
        setupServer(connection, config);
        return;
    }
}

bool isVargoDatabase(db::Connection& connection)
{
    if (connection.engineKind() == db::EngineKind::SQLite)
        return dbserver::isVargoDatabase(connection.native());
    auto st = connection.engine().prepare("SELECT to_regclass('\"VARGO\".\"VARGO_SESSION\"') IS NOT NULL");
    db::RowBuffer row;
    return st->open({}) && st->fetch(row) && row.integer(0) != 0;
}

void installEmbeddedEngine(const EngineConfig& config)
{
    {
        std::lock_guard lock(registry().mutex);
        registry().config = config;
    }
    db::Session::setConnectionSetup([](db::Connection& c) {
        EngineConfig cfg;
        {
            std::lock_guard lock(registry().mutex);
            cfg = registry().config;
        }
        setupConnection(c, cfg);
    });
}

void installEmbeddedEngine()
{
    EngineConfig config;
    config.rolePassword = app::InstallationSettings::load().rolePassword;
    bool ok = false;
    const double hours = qEnvironmentVariable("VARGO_SERVER_CLOCK_OFFSET_HOURS").toDouble(&ok);
    if (ok)
        config.clockOffsetDays = hours / 24.0;
    installEmbeddedEngine(config);
}

void setServerClockOffset(double days)
{
    std::lock_guard lock(registry().mutex);
    registry().config.clockOffsetDays = days;
    for (auto& w : registry().states)
        if (auto s = w.lock())
            s->clockOffsetDays = days;
    for (auto& w : registry().servers) {
        if (auto s = w.lock()) {
            try {
                setServerClock(*s->connection, days);
            } catch (const db::DatabaseError&) {
                // A lost connection: its next statement says so.
            }
        }
    }
}

} // namespace vargo::engine
