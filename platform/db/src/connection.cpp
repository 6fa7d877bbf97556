#include "vargo/db/connection.h"
#include "vargo/db/database.h"

#include "vargo/io/file_name.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vargo::db {

namespace {

// Registry of live connections, so that a handle passed across the library
// boundary can be checked before it is dereferenced.
std::mutex& liveMutex()
{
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

QString nativeMessage(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

void execOrThrow(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        QString msg = err ? QString::fromUtf8(err) : nativeMessage(db);
        sqlite3_free(err);
        throw DatabaseError(msg, sqlite3_extended_errcode(db));
    }
}

} // namespace

Connection::Connection(Session& session, sqlite3* db, const Options& options)
    : m_session(&session), m_db(db), m_path(options.path), m_userName(options.userName)
{
    std::lock_guard lock(liveMutex());
    liveSet().insert(this);
}

Connection::~Connection()
{
    {
        std::lock_guard lock(liveMutex());
        liveSet().erase(this);
    }
    // Statements still open would keep the file busy; close_v2 defers the
    // close until they are finalized.
    sqlite3_close_v2(m_db);
}

bool Connection::isLive(const void* candidate)
{
    std::lock_guard lock(liveMutex());
    return liveSet().count(candidate) != 0;
}

std::vector<std::string> Connection::translate(const QString& sql) const
{
    const std::string text = sql.toStdString();
    if (!m_translator)
        return {text};
    return m_translator(text);
}

void Connection::execNative(const QString& sql)
{
    execOrThrow(m_db, sql.toUtf8().constData());
}

void Connection::startTransaction()
{
    execOrThrow(m_db, "BEGIN");
}

void Connection::commit()
{
    execOrThrow(m_db, "COMMIT");
}

void Connection::rollback()
{
    execOrThrow(m_db, "ROLLBACK");
}

Connection::ReadOnlyScope::ReadOnlyScope(Connection& connection) : m_connection(connection)
{
    if (m_connection.m_readOnlyScopes++ == 0)
        execOrThrow(m_connection.m_db, "PRAGMA query_only = 1");
}

Connection::ReadOnlyScope::~ReadOnlyScope()
{
    if (--m_connection.m_readOnlyScopes == 0)
        sqlite3_exec(m_connection.m_db, "PRAGMA query_only = 0", nullptr, nullptr, nullptr);
}

bool Connection::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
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
    if (options.path.isEmpty())
        throw DatabaseError(QStringLiteral("No database file given"));
    // The checks work on the name's own bytes (io::fileNameBytes): a name
    // that is not UTF-8 is the file the user typed, not a look-alike.
    const QByteArray fileName = io::fileNameBytes(options.path);
    const QString shown = io::displayName(options.path);
    struct stat st { };
    const bool exists = ::stat(fileName.constData(), &st) == 0;
    if (!options.create && !exists)
        throw DatabaseError(QStringLiteral("Database file not found: %1").arg(shown));
    if (exists && S_ISDIR(st.st_mode))
        throw DatabaseError(QStringLiteral("Not a database file: %1").arg(shown));

    // A file nobody may write (no write bit, or the user lacks the right, or
    // a folder where no journal can be created) is opened read-only, so that
    // every job that only reads still runs on it.
    const QByteArray folder = io::fileNameBytes(io::folderOf(options.path));
    const bool readOnly = options.readOnly
        || (exists
            && (::access(fileName.constData(), W_OK) != 0 || ::access(folder.constData(), W_OK) != 0
                || !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))));

    sqlite3* db = nullptr;
    const auto open = [&](const QByteArray& name, int flags) {
        sqlite3_close_v2(db);
        db = nullptr;
        const int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString msg = db ? nativeMessage(db) : QStringLiteral("out of memory");
            sqlite3_close_v2(db);
            db = nullptr;
            throw DatabaseError(QStringLiteral("Cannot open database %1: %2").arg(shown, msg), rc);
        }
        sqlite3_extended_result_codes(db, 1);
        // Writers wait for each other instead of failing at once; with
        // write-ahead logging readers never wait for a writer.
        sqlite3_busy_timeout(db, options.busyTimeoutMs);
    };
    const auto touch = [&]() {
        // Touch the schema so that a file that is not a database, or one
        // locked exclusively, fails here with a clear message.
        execOrThrow(db, "PRAGMA foreign_keys = ON; SELECT count(*) FROM sqlite_schema");
    };
    if (readOnly) {
        open(fileName, SQLITE_OPEN_READONLY);
        try {
            touch();
        } catch (const DatabaseError& e) {
            // A write-ahead-logged file in a folder nobody may write has no
            // shared-memory file to open; nobody can change it either, so it
            // is read as an immutable file.
            if ((e.nativeCode() & 0xff) != SQLITE_CANTOPEN) {
                sqlite3_close_v2(db);
                throw DatabaseError(QStringLiteral("Cannot open database %1: %2").arg(shown, e.message()), e.nativeCode());
            }
            // The URI names the file by its bytes, each one that a URI may
            // not hold as it is percent-encoded.
            QByteArray absolute = fileName;
            if (!absolute.startsWith('/')) {
                char* cwd = ::getcwd(nullptr, 0);
                absolute = QByteArray(cwd ? cwd : ".") + '/' + fileName;
                std::free(cwd);
            }
            open("file:" + absolute.toPercentEncoding("/") + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        }
    } else {
        open(fileName, SQLITE_OPEN_READWRITE | (options.create ? SQLITE_OPEN_CREATE : 0));
    }

    std::unique_ptr<Connection> conn(new Connection(*this, db, options));
    conn->m_readOnly = readOnly;
    try {
        touch();
        if (!readOnly) {
            // Write-ahead logging lets many programs read while one writes.
            // The mode is stored in the file; a connection that cannot switch
            // (another holds the file in the old mode) keeps working as it is.
            sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        }
    } catch (const DatabaseError& e) {
        throw DatabaseError(QStringLiteral("Cannot open database %1: %2").arg(shown, e.message()), e.nativeCode());
    }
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
