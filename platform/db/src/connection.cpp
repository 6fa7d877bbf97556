/*
 * Binds each connection to a database engine and adds what the engine itself does not keep:
 * prepared statements for reuse, SQL translation, counted read-only scopes and a registry of live
 * connections. A session picks the engine from the path, PostgreSQL for a server URI and SQLite
 * for the rest, then runs the setup hook before the caller gets the connection. A statement leaves
 * the cache while it is in use and comes back through recycleStatement(). The registry and the
 * hook are shared by the whole process, the cache and the scope counter belong to one connection.
 */
#include "vargo/db/connection.h"
#include "vargo/db/database.h"

#include "engines_p.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace vargo::db {

namespace {

// Registry of live connections, so that a handle passed across the library
// boundary can be checked before it is dereferenced.
std::mutex& liveMutex()
{
    // A function-local static is built on first use, so the registry works even when it is reached
    // before dynamic initialisation has run.
    static std::mutex m;
    return m;
}
std::set<const void*>& liveSet()
{
    static std::set<const void*> s;
    return s;
}

Session::ConnectionSetup& setupHook()
{
    static Session::ConnectionSetup hook;
    return hook;
}

} // namespace

Connection::Connection(Session& session, std::unique_ptr<EngineConnection> engine, const Options& options)
    : m_session(&session), m_engine(std::move(engine)), m_path(options.path), m_userName(options.userName)
{
    // m_db is for SQLite alone: the native handle is an untyped pointer, and on a server
    // connection it is no sqlite3.
    if (m_engine->kind() == EngineKind::SQLite)
        m_db = static_cast<sqlite3*>(m_engine->nativeHandle());
    std::lock_guard lock(liveMutex());
    liveSet().insert(this);
}

Connection::~Connection()
{
    {
        // The inner block frees the mutex before the teardown below, and the address is gone from
        // the registry before any member is destroyed.
        std::lock_guard lock(liveMutex());
        liveSet().erase(this);
    }
    // Kept statements refer to the engine; the engine goes next: the
    // per-connection state (runtime, routines) outlives the native
    // connection that calls into it.
    m_statements.clear();
    m_engine.reset();
}

bool Connection::isLive(const void* candidate)
{
    // The address is only looked up, not dereferenced, so a pointer to a connection already
    // destroyed may be asked about.
    std::lock_guard lock(liveMutex());
    return liveSet().count(candidate) != 0;
}

Connection::Translation Connection::translation(const QString& sql) const
{
    std::string text = sql.toStdString();
    // Without a translator the text passes unchanged as the one statement of the result.
    if (!m_translator)
        return {{std::move(text)}, {}, {}};
    return m_translator(text);
}

namespace {

std::string statementKey(const std::string& sql, const std::vector<std::string>* parameterNames)
{
    // The names belong to the key because the same native text can be prepared with different
    // ones. The null byte after each keeps {"ab", "c"} apart from {"a", "bc"}.
    std::string key = sql;
    if (parameterNames) {
        key += '\0';
        for (const std::string& n : *parameterNames) {
            key += n;
            key += '\0';
        }
    }
    return key;
}

} // namespace

std::unique_ptr<EngineStatement> Connection::takeStatement(const std::string& sql,
                                                           const std::vector<std::string>* parameterNames)
{
    // A hit moves the statement out to the caller, so asking for the same text again before it is
    // recycled prepares a second one.
    const std::string key = statementKey(sql, parameterNames);
    for (auto it = m_statements.rbegin(); it != m_statements.rend(); ++it) {
        if (it->key == key) {
            std::unique_ptr<EngineStatement> st = std::move(it->statement);
            // A reverse iterator's base() is one past its element, hence next() first to erase the
            // entry just found.
            m_statements.erase(std::next(it).base());
            return st;
        }
    }
    return m_engine->prepare(sql, parameterNames);
}

void Connection::recycleStatement(const std::string& sql, const std::vector<std::string>* parameterNames,
                                  std::unique_ptr<EngineStatement> statement)
{
    if (!statement)
        return;
    try {
        statement->release();
    } catch (...) {
        return; // a statement that cannot be released is not kept
    }
    std::string key = statementKey(sql, parameterNames);
    // Two statements of one text can be out together; the first one back is kept and the other
    // destroyed here.
    for (const CachedStatement& c : m_statements)
        if (c.key == key)
            return;
    // Returned statements go to the back, so the front entry is the one returned longest ago.
    if (m_statements.size() >= kStatementCacheSize)
        m_statements.erase(m_statements.begin());
    m_statements.push_back({std::move(key), std::move(statement)});
}

bool Connection::isServerUri(const QString& name)
{
    return name.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive) || detail::isKeywordConninfo(name);
}

bool Connection::uriHoldsPassword(const QString& name)
{
    return isServerUri(name) && detail::uriHoldsPassword(name);
}

void Connection::execNative(const QString& sql)
{
    m_engine->exec(sql.toStdString());
}

void Connection::startTransaction()
{
    m_engine->begin();
}

void Connection::commit()
{
    m_engine->commit();
}

void Connection::rollback()
{
    m_engine->rollback();
}

Connection::ReadOnlyScope::ReadOnlyScope(Connection& connection) : m_connection(connection)
{
    // Only the outermost scope switches the engine. With two nested, the counter goes 0, 1, 2, 1,
    // 0 and the engine is told twice. Counting after the call leaves the counter at 0 when the
    // call throws.
    if (m_connection.m_readOnlyScopes == 0)
        m_connection.m_engine->setQueryOnly(true);
    ++m_connection.m_readOnlyScopes;
}

Connection::ReadOnlyScope::~ReadOnlyScope()
{
    if (--m_connection.m_readOnlyScopes == 0) {
        try {
            m_connection.m_engine->setQueryOnly(false);
        } catch (...) {
            // A lost server connection: nothing runs on it any more anyway.
        }
    }
}

bool Connection::inTransaction() const
{
    return m_engine->inTransaction();
}

Session::Session(QString name) : m_name(std::move(name))
{
}

Session::~Session() = default;

Session& Session::defaultSession()
{
    static Session session(QStringLiteral("Default"));
    return session;
}

void Session::setConnectionSetup(ConnectionSetup setup)
{
    setupHook() = std::move(setup);
}

std::unique_ptr<Connection> Session::openConnection(const Connection::Options& options)
{
    std::unique_ptr<Connection> conn;
    if (Connection::isServerUri(options.path)) {
        Connection::Options o = options;
        auto engine = detail::openPostgres(options);
        // The session user is the server's login role, upper-cased as
        // Oracle's USER shows it.
        o.userName = engine->serverUser().toUpper();
        conn.reset(new Connection(*this, std::move(engine), o));
    } else {
        bool readOnly = false;
        auto engine = detail::openSqlite(options, readOnly);
        conn.reset(new Connection(*this, std::move(engine), options));
        conn->m_readOnly = readOnly;
    }
    // When the hook throws, the new connection is destroyed with conn and the caller gets the
    // error.
    if (setupHook())
        setupHook()(*conn);
    return conn;
}

Database* Session::findDatabase(const QString& name) const
{
    for (Database* db : m_databases)
        if (db->databaseName().compare(name, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

void Session::registerDatabase(Database* db)
{
    m_databases.push_back(db);
}

void Session::unregisterDatabase(Database* db)
{
    m_databases.erase(std::remove(m_databases.begin(), m_databases.end(), db), m_databases.end());
}

} // namespace vargo::db
