#pragma once
// Sessions and connections. A Connection is the native handle that database
// components own or adopt; it belongs to exactly one Session. It talks to its
// database through an engine (vargo/db/engine.h): an SQLite file or a
// PostgreSQL server.

#include "vargo/db/engine.h"
#include "vargo/db/types.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace vargo::db {

class Database;
class Session;

/// One open connection to a database file or server. Transactions, the
/// per-connection server state and the SQL translation all live here, so every
/// component that adopts the same Connection sees the same uncommitted rows.
class Connection {
public:
    struct Options {
        /// A database file (must exist unless `create` is set), or a
        /// PostgreSQL server as a libpq URI ("postgresql://host:port/db",
        /// "postgres:///db"; PGHOST, PGPORT, PGUSER, service files and
        /// ~/.pgpass fill in the rest, as for psql). A URI holding a password
        /// is refused: secrets never travel in a name that is shown or typed.
        QString path;
        QString userName; ///< the session's user name (Oracle's USER); on a server, its login role
        QString password; ///< server login password from the installation settings; never shown
        bool create = false;
        bool readOnly = false; ///< open read-only even when the file could be written
        int busyTimeoutMs = 30000; ///< how long a write waits for another writer before "database is locked"
        /// On a server, how long a statement waits for a lock another
        /// session holds before it fails (lock_timeout); 0: without end.
        int lockTimeoutMs = 30000;
    };

    /// True when `name` names a PostgreSQL server rather than a file: a
    /// libpq URI, or a connection string of keyword=value pairs as libpq
    /// takes it ("host=db.example dbname=erp").
    static bool isServerUri(const QString& name);
    /// True when `name` is a PostgreSQL URI that carries a password
    /// ("user:secret@", "?password=").
    static bool uriHoldsPassword(const QString& name);

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Session& session() const { return *m_session; }
    /// The SQLite handle; null on a server connection.
    sqlite3* native() const { return m_db; }
    EngineKind engineKind() const { return m_engine->kind(); }
    /// The engine itself (statements, native SQL), for the layers in
    /// platform/db and db/ and for streaming exports.
    EngineConnection& engine() const { return *m_engine; }
    QString path() const { return m_path; }
    /// The database as messages show it: the file, or the URI without password.
    QString displayName() const { return m_engine->displayName(); }
    QString userName() const { return m_userName; }
    /// True when the file was opened read-only (asked for, or nobody may
    /// write it): reads work, every write fails.
    bool isReadOnly() const { return m_readOnly; }

    /// Statement translation of the dialect the library's SQL is written in.
    /// One source text may become several native statements run in order.
    /// A translator that numbers the parameters itself ($1, $2, ...) gives,
    /// for each statement, the names of its parameters as the source wrote
    /// them (":NAME", ":1"); otherwise `parameters` is empty and the
    /// statements name their parameters in the text (":name").
    struct Translation {
        std::vector<std::string> statements;
        std::vector<std::vector<std::string>> parameters;
        /// Result columns the engine names differently from the source
        /// (identifiers past a server's length limit): (engine's name,
        /// source's name).
        std::vector<std::pair<std::string, std::string>> columnNames;
    };
    using Translator = std::function<Translation(const std::string&)>;
    void setTranslator(Translator t) { m_translator = std::move(t); }
    std::vector<std::string> translate(const QString& sql) const { return translation(sql).statements; }
    Translation translation(const QString& sql) const;

    /// A prepared native statement for `sql` (translated), taken from the
    /// connection's statement cache when one is kept there, else prepared;
    /// null for text with no statement. Give it back with
    /// `recycleStatement` when done, so the next run of the same text binds
    /// it again instead of preparing it anew.
    std::unique_ptr<EngineStatement> takeStatement(const std::string& sql,
                                                   const std::vector<std::string>* parameterNames = nullptr);
    /// Keeps a statement from `takeStatement` for the next run of its text
    /// (released first; the least recently kept one goes past the cache's
    /// bound, and one kept already for the text is dropped).
    void recycleStatement(const std::string& sql, const std::vector<std::string>* parameterNames,
                          std::unique_ptr<EngineStatement> statement);
    /// Statements kept at most.
    static constexpr size_t kStatementCacheSize = 32;

    /// Runs SQL (any number of statements, no parameters) natively, untranslated.
    void execNative(const QString& sql);

    /// EngineConnection::cancel and clearCancel: stops the running
    /// statement; safe from a signal handler or another thread.
    void cancel() { m_engine->cancel(); }
    void clearCancel() { m_engine->clearCancel(); }

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    /// While one is alive, every statement on the connection only reads: a
    /// write fails, also one that a server routine called by the statement
    /// tries. Scopes nest.
    class ReadOnlyScope {
    public:
        explicit ReadOnlyScope(Connection& connection);
        ~ReadOnlyScope();
        ReadOnlyScope(const ReadOnlyScope&) = delete;
        ReadOnlyScope& operator=(const ReadOnlyScope&) = delete;

    private:
        Connection& m_connection;
    };

    /// Opaque per-connection state kept alive as long as the connection
    /// (the dialect runtime and the server routines hang their state here).
    void keepAlive(std::shared_ptr<void> state) { m_state.push_back(std::move(state)); }

    /// True when `candidate` points at a live Connection of any session; lets
    /// callers reject a stale or invented handle before touching it.
    static bool isLive(const void* candidate);

private:
    friend class Session;
    Connection(Session& session, std::unique_ptr<EngineConnection> engine, const Options& options);

    Session* m_session;
    std::unique_ptr<EngineConnection> m_engine;
    sqlite3* m_db = nullptr;
    QString m_path;
    QString m_userName;
    Translator m_translator;
    struct CachedStatement {
        std::string key;
        std::unique_ptr<EngineStatement> statement;
    };
    std::vector<CachedStatement> m_statements; // most recently kept last
    std::vector<std::shared_ptr<void>> m_state;
    bool m_readOnly = false;
    int m_readOnlyScopes = 0;
};

/// A group of database components and connections (the default session is
/// the one everything uses unless told otherwise).
class Session {
public:
    explicit Session(QString name);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    static Session& defaultSession();

    QString name() const { return m_name; }

    /// Opens a connection of this session. Errors: a missing file (unless
    /// `create`), a file that is not a database, a locked database; a server
    /// that is down, a refused login, an unknown database, a URI holding a
    /// password (each naming the server, never the password).
    std::unique_ptr<Connection> openConnection(const Connection::Options& options);

    /// Run on every connection this session opens, before it is handed out;
    /// installs the dialect runtime and the server routines. Process-wide
    /// because every session talks to the same kind of server.
    using ConnectionSetup = std::function<void(Connection&)>;
    static void setConnectionSetup(ConnectionSetup setup);

    /// Database components of this session, found by name without regard to case.
    Database* findDatabase(const QString& name) const;

private:
    friend class Database;
    void registerDatabase(Database* db);
    void unregisterDatabase(Database* db);

    QString m_name;
    std::vector<Database*> m_databases;
};

} // namespace vargo::db
