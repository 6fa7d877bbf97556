// The embedded engine: one SQLite database file.

#include "engines_p.h"

#include "vargo/io/file_name.h"

#include <QRegularExpression>
#include <cstdlib>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vargo::db::detail {

FieldType typeFromDeclaration(const char* decl)
{
    if (!decl)
        return FieldType::Unknown;
    const QString d = QString::fromLatin1(decl).trimmed().toUpper();
    if (d.startsWith(QLatin1String("DATE")) || d.startsWith(QLatin1String("TIMESTAMP")))
        return FieldType::DateTime;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")) || d.contains(QLatin1String("CLOB")))
        return FieldType::String;
    if (d.contains(QLatin1String("BLOB")) || d.contains(QLatin1String("RAW")))
        return FieldType::Blob;
    if (d.startsWith(QLatin1String("INT")) || d == QLatin1String("BIGINT") || d == QLatin1String("SMALLINT"))
        return FieldType::Integer;
    if (d.startsWith(QLatin1String("NUMBER"))) {
        // NUMBER(p) and NUMBER(p,0) hold whole numbers; anything else is a float.
        static const QRegularExpression whole(QStringLiteral("^NUMBER\\s*\\(\\s*\\d+\\s*(,\\s*0\\s*)?\\)$"));
        return whole.match(d).hasMatch() ? FieldType::Integer : FieldType::Float;
    }
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("DOUB"))
        || d.contains(QLatin1String("NUMERIC")) || d.contains(QLatin1String("DECIMAL")))
        return FieldType::Float;
    return FieldType::Unknown;
}

namespace {

FieldType typeFromValue(int sqliteType)
{
    switch (sqliteType) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return FieldType::Float; // computed numbers read as floats, as NUMBER does
    case SQLITE_BLOB:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

void readColumn(sqlite3_stmt* st, int i, RowBuffer& row)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        row.setInteger(i, sqlite3_column_int64(st, i));
        break;
    case SQLITE_FLOAT:
        row.setFloat(i, sqlite3_column_double(st, i));
        break;
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        row.setText(i, {p, static_cast<size_t>(sqlite3_column_bytes(st, i))});
        break;
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(st, i));
        row.setBlob(i, {p, static_cast<size_t>(sqlite3_column_bytes(st, i))});
        break;
    }
    default:
        row.setNull(i);
        break;
    }
}

// The error SQLite reports on `db`, in words a user can act on.
DatabaseError nativeError(sqlite3* db)
{
    const int code = sqlite3_extended_errcode(db);
    if ((code & 0xff) == SQLITE_READONLY && sqlite3_db_readonly(db, "main") != 1)
        return DatabaseError(QStringLiteral("This statement writes, and it may only read here"), code,
                             DatabaseError::Kind::ReadOnly);
    if ((code & 0xff) == SQLITE_READONLY)
        return DatabaseError(QStringLiteral("The database %1 is open read-only (nobody may write the file): "
                                            "this statement writes")
                                 .arg(QString::fromUtf8(sqlite3_db_filename(db, "main"))),
                             code, DatabaseError::Kind::ReadOnly);
    return DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)), code);
}

void execOrThrow(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_free(err);
        const int code = sqlite3_extended_errcode(db);
        throw DatabaseError(msg, code,
                            (code & 0xff) == SQLITE_READONLY ? DatabaseError::Kind::ReadOnly : DatabaseError::Kind::Other);
    }
}

class SqliteStatement final : public EngineStatement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* st) : m_db(db), m_st(st)
    {
        const int n = sqlite3_bind_parameter_count(st);
        for (int i = 1; i <= n; ++i) {
            const char* raw = sqlite3_bind_parameter_name(st, i);
            m_names.push_back(raw ? QString::fromUtf8(raw + 1) : QString::number(i));
        }
    }
    ~SqliteStatement() override { sqlite3_finalize(m_st); }

    const std::vector<QString>& parameterNames() const override { return m_names; }

    void execute(const std::vector<ParamValue>& values) override
    {
        release();
        bind(values);
        int rc;
        while ((rc = sqlite3_step(m_st)) == SQLITE_ROW) {
        }
        finish(rc);
    }

    bool open(const std::vector<ParamValue>& values) override
    {
        const int columns = sqlite3_column_count(m_st);
        if (columns == 0)
            return false;
        release();
        m_done = false;
        m_columns.clear();
        bind(values);
        // Read the first row before the field types are fixed: columns
        // without a declared type take the type of their first value.
        const int rc = sqlite3_step(m_st);
        if (rc != SQLITE_ROW)
            finish(rc);
        else
            m_pending = true;
        // A statement kept from an earlier run is prepared again by its step
        // when the schema changed since: its columns are known only now.
        const int shape = sqlite3_column_count(m_st);
        for (int i = 0; i < shape; ++i) {
            FieldType t = typeFromDeclaration(sqlite3_column_decltype(m_st, i));
            if (t == FieldType::Unknown)
                t = rc == SQLITE_ROW ? typeFromValue(sqlite3_column_type(m_st, i)) : FieldType::String;
            m_columns.push_back({QString::fromUtf8(sqlite3_column_name(m_st, i)), t});
        }
        return true;
    }

    const std::vector<ColumnInfo>& columns() const override { return m_columns; }

    bool fetch(RowBuffer& row) override
    {
        if (m_done)
            return false;
        if (!m_pending) {
            const int rc = sqlite3_step(m_st);
            if (rc != SQLITE_ROW) {
                finish(rc);
                return false;
            }
        }
        m_pending = false;
        const int n = sqlite3_column_count(m_st);
        row.reset(n);
        for (int i = 0; i < n; ++i)
            readColumn(m_st, i, row);
        return true;
    }

    qint64 rowsAffected() const override { return m_changes; }

    void release() override
    {
        if (!m_done || m_pending)
            sqlite3_reset(m_st);
        m_done = true;
        m_pending = false;
    }

private:
    void bind(const std::vector<ParamValue>& values)
    {
        for (size_t k = 0; k < values.size() && k < m_names.size(); ++k) {
            const int i = static_cast<int>(k) + 1;
            const QVariant& v = values[k].value;
            int rc = SQLITE_OK;
            if (v.isNull()) {
                rc = sqlite3_bind_null(m_st, i);
            } else {
                switch (values[k].type) {
                case FieldType::Integer:
                    rc = sqlite3_bind_int64(m_st, i, v.toLongLong());
                    break;
                case FieldType::Float:
                case FieldType::Date:
                case FieldType::DateTime:
                    rc = sqlite3_bind_double(m_st, i, v.toDouble());
                    break;
                case FieldType::Blob: {
                    const QByteArray b = v.toByteArray();
                    rc = sqlite3_bind_blob64(m_st, i, b.constData(), static_cast<sqlite3_uint64>(b.size()),
                                             SQLITE_TRANSIENT);
                    break;
                }
                default: {
                    // Oracle reads an empty string as NULL; the statements rely on it.
                    const QByteArray u = v.toString().toUtf8();
                    rc = u.isEmpty() ? sqlite3_bind_null(m_st, i)
                                     : sqlite3_bind_text64(m_st, i, u.constData(), static_cast<sqlite3_uint64>(u.size()),
                                                           SQLITE_TRANSIENT, SQLITE_UTF8);
                    break;
                }
                }
            }
            if (rc != SQLITE_OK)
                throw nativeError(m_db);
        }
    }

    // After the last step: the statement holds no lock any more.
    void finish(int rc)
    {
        m_done = true;
        m_pending = false;
        std::optional<DatabaseError> error;
        if (rc != SQLITE_DONE)
            error = nativeError(m_db);
        m_changes = sqlite3_changes(m_db);
        sqlite3_reset(m_st);
        if (error)
            throw *error;
    }

    sqlite3* m_db;
    sqlite3_stmt* m_st;
    std::vector<QString> m_names;
    std::vector<ColumnInfo> m_columns;
    bool m_pending = false;
    bool m_done = false;
    qint64 m_changes = 0;
};

class SqliteConnection final : public EngineConnection {
public:
    SqliteConnection(sqlite3* db, QString shown) : m_db(db), m_shown(std::move(shown)) { }
    // Statements still open would keep the file busy; close_v2 defers the
    // close until they are finalized.
    ~SqliteConnection() override { sqlite3_close_v2(m_db); }

    EngineKind kind() const override { return EngineKind::SQLite; }
    QString displayName() const override { return m_shown; }
    void* nativeHandle() const override { return m_db; }
    QString serverUser() override { return {}; }

    std::unique_ptr<EngineStatement> prepare(const std::string& sql, const std::vector<std::string>*) override
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK)
            throw nativeError(m_db);
        if (!st)
            return nullptr; // only comments or blanks
        return std::make_unique<SqliteStatement>(m_db, st);
    }

    void exec(const std::string& sql) override { execOrThrow(m_db, sql.c_str()); }
    void begin() override { execOrThrow(m_db, "BEGIN"); }
    void commit() override { execOrThrow(m_db, "COMMIT"); }
    void rollback() override { execOrThrow(m_db, "ROLLBACK"); }
    bool inTransaction() const override { return sqlite3_get_autocommit(m_db) == 0; }
    void setQueryOnly(bool on) override
    {
        if (on)
            execOrThrow(m_db, "PRAGMA query_only = 1");
        else
            sqlite3_exec(m_db, "PRAGMA query_only = 0", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* m_db;
    QString m_shown;
};

} // namespace

std::unique_ptr<EngineConnection> openSqlite(const Connection::Options& options, bool& readOnlyOut)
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

    // SQLite counts every allocation under a process-wide lock unless told
    // not to; nothing here reads those counts (no heap limit is set), and the
    // lock and unlock around each of the millions of small allocations of a
    // large report were a few percent of its time. Must precede SQLite's
    // initialisation; once it has started (another library opened a database
    // first) the call is refused and SQLite just keeps counting.
    static const bool noMemoryStatistics = [] {
        return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    }();
    (void)noMemoryStatistics;

    sqlite3* db = nullptr;
    const auto open = [&](const QByteArray& name, int flags) {
        sqlite3_close_v2(db);
        db = nullptr;
        // A connection is only ever used by the thread that opened it (the
        // program has no other threads on a database), so SQLite need not
        // lock it around every call: NOMUTEX drops a lock and an unlock per
        // step and per value read.
        const int rc = sqlite3_open_v2(name.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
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

    auto engine = std::make_unique<SqliteConnection>(db, shown);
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
    readOnlyOut = readOnly;
    return engine;
}

} // namespace vargo::db::detail
