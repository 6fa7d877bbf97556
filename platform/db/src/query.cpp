#include "vargo/db/query.h"

#include <QRegularExpression>
#include <optional>
#include <sqlite3.h>

namespace vargo::db {

namespace {

bool isParamChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

/// Field type from a declared column type (as the schema writes it).
FieldType typeFromDecl(const char* decl)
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

QVariant readColumn(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(st, i)));
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(st, i));
        return QVariant(QByteArray(p, sqlite3_column_bytes(st, i)));
    }
    default:
        return {};
    }
}

} // namespace

// ---------------------------------------------------------------- SqlLines

void SqlLines::changed()
{
    m_owner->sqlChanged();
}

void SqlLines::clear()
{
    m_lines.clear();
    changed();
}

void SqlLines::add(const QString& line)
{
    m_lines.append(line);
    changed();
}

void SqlLines::insert(int index, const QString& line)
{
    if (index < 0 || index > count())
        throw DatabaseError(QStringLiteral("SQL line index out of bounds (%1)").arg(index));
    m_lines.insert(index, line);
    changed();
}

void SqlLines::removeAt(int index)
{
    if (index < 0 || index >= count())
        throw DatabaseError(QStringLiteral("SQL line index out of bounds (%1)").arg(index));
    m_lines.removeAt(index);
    changed();
}

void SqlLines::setLines(const QStringList& lines)
{
    m_lines = lines;
    changed();
}

void SqlLines::setText(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    setLines(lines);
}

QString SqlLines::text() const
{
    QString t;
    for (const QString& l : m_lines) {
        t += l;
        t += QLatin1String("\r\n");
    }
    return t;
}

// ---------------------------------------------------------------- Query

struct Query::Cursor {
    sqlite3_stmt* stmt = nullptr;
    bool done = false;
    ~Cursor() { sqlite3_finalize(stmt); }
};

Query::Query(const QString& databaseName, Session& session) : m_databaseName(databaseName), m_session(&session)
{
}

Query::~Query()
{
    Query::close();
}

void Query::setDatabaseName(const QString& name)
{
    close();
    m_databaseName = name;
}

QStringList Query::parseParamNames(const QString& text)
{
    QStringList names;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = text.indexOf(c, i + 1);
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char(':') && i + 1 < n && isParamChar(text[i + 1])
                   && (i == 0 || (text[i - 1] != QLatin1Char(':') && !isParamChar(text[i - 1])))) {
            qsizetype j = i + 1;
            while (j < n && isParamChar(text[j]))
                ++j;
            const QString name = text.mid(i + 1, j - i - 1);
            bool seen = false;
            for (const QString& s : names)
                seen = seen || s.compare(name, Qt::CaseInsensitive) == 0;
            if (!seen)
                names << name;
            i = j - 1;
        }
    }
    return names;
}

void Query::sqlChanged()
{
    close();
    std::vector<std::unique_ptr<Param>> old = std::move(m_params);
    m_params.clear();
    for (const QString& name : parseParamNames(m_sql.text())) {
        std::unique_ptr<Param> p;
        for (auto& o : old)
            if (o && o->name().compare(name, Qt::CaseInsensitive) == 0)
                p = std::move(o);
        if (!p)
            p.reset(new Param(name));
        m_params.push_back(std::move(p));
    }
}

Param* Query::findParam(const QString& name)
{
    for (auto& p : m_params)
        if (p->name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

Param& Query::paramByName(const QString& name)
{
    Param* p = findParam(name);
    if (!p)
        fail(QStringLiteral("Parameter '%1' not found").arg(name));
    return *p;
}

Database& Query::resolveDatabase()
{
    Database* db = m_session->findDatabase(m_databaseName);
    if (!db)
        fail(QStringLiteral("Unknown database: %1").arg(m_databaseName));
    return *db;
}

std::vector<std::string> Query::translated(Connection& conn)
{
    const QString text = m_sql.text();
    if (text.trimmed().isEmpty())
        fail(QStringLiteral("No SQL statement available"));
    try {
        return conn.translate(text);
    } catch (const DatabaseError&) {
        throw;
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
}

namespace {

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
    sqlite3_stmt* release()
    {
        sqlite3_stmt* s = stmt;
        stmt = nullptr;
        return s;
    }
};

// The error SQLite reports on `db`, in words a user can act on.
DatabaseError nativeError(sqlite3* db)
{
    const int code = sqlite3_extended_errcode(db);
    if ((code & 0xff) == SQLITE_READONLY && sqlite3_db_readonly(db, "main") != 1)
        return DatabaseError(QStringLiteral("This statement writes, and it may only read here"), code);
    if ((code & 0xff) == SQLITE_READONLY)
        return DatabaseError(QStringLiteral("The database %1 is open read-only (nobody may write the file): "
                                            "this statement writes")
                                 .arg(QString::fromUtf8(sqlite3_db_filename(db, "main"))),
                             code);
    return DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)), code);
}

[[noreturn]] void throwNative(sqlite3* db)
{
    throw nativeError(db);
}

} // namespace

void Query::runToEnd(Connection& conn, const std::string& text)
{
    sqlite3* db = conn.native();
    Statement st;
    if (sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()), &st.stmt, nullptr) != SQLITE_OK)
        throwNative(db);
    if (!st.stmt)
        return; // only comments or blanks
    const int n = sqlite3_bind_parameter_count(st.stmt);
    for (int i = 1; i <= n; ++i) {
        const char* raw = sqlite3_bind_parameter_name(st.stmt, i);
        const QString name = raw ? QString::fromUtf8(raw + 1) : QString::number(i);
        Param* p = findParam(name);
        if (!p || !p->isBound())
            fail(QStringLiteral("No value for parameter '%1'").arg(name));
        const QVariant& v = p->value();
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(st.stmt, i);
        } else {
            switch (p->dataType()) {
            case FieldType::Integer:
                rc = sqlite3_bind_int64(st.stmt, i, v.toLongLong());
                break;
            case FieldType::Float:
            case FieldType::Date:
            case FieldType::DateTime:
                rc = sqlite3_bind_double(st.stmt, i, v.toDouble());
                break;
            case FieldType::Blob: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob64(st.stmt, i, b.constData(), static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                // Oracle reads an empty string as NULL; the statements rely on it.
                const QByteArray u = v.toString().toUtf8();
                rc = u.isEmpty() ? sqlite3_bind_null(st.stmt, i)
                                 : sqlite3_bind_text64(st.stmt, i, u.constData(), static_cast<sqlite3_uint64>(u.size()),
                                                       SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            throwNative(db);
    }
    m_cursor = std::make_unique<Cursor>();
    m_cursor->stmt = st.release();
}

void Query::open()
{
    if (isActive())
        return;
    Database& database = resolveDatabase();
    Connection& conn = database.connection();
    const std::vector<std::string> stmts = translated(conn);
    if (stmts.empty())
        fail(QStringLiteral("No SQL statement available"));
    for (size_t k = 0; k + 1 < stmts.size(); ++k) {
        runToEnd(conn, stmts[k]);
        while (fetchRow()) {
        }
        m_cursor.reset();
    }
    runToEnd(conn, stmts.back());
    sqlite3_stmt* st = m_cursor ? m_cursor->stmt : nullptr;
    const int columns = st ? sqlite3_column_count(st) : 0;
    if (columns == 0) {
        m_cursor.reset();
        fail(QStringLiteral("The statement returns no result set"));
    }
    // Read the first row before the field types are fixed: columns without a
    // declared type take the type of their first value.
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        DatabaseError error = nativeError(conn.native());
        m_cursor.reset();
        throw error;
    }
    std::vector<std::unique_ptr<Field>> fields;
    std::vector<QVariant> firstRow;
    for (int i = 0; i < columns; ++i) {
        FieldType t = typeFromDecl(sqlite3_column_decltype(st, i));
        if (t == FieldType::Unknown)
            t = rc == SQLITE_ROW ? typeFromValue(sqlite3_column_type(st, i)) : FieldType::String;
        fields.push_back(makeField(i, QString::fromUtf8(sqlite3_column_name(st, i)), t));
        if (rc == SQLITE_ROW)
            firstRow.push_back(readColumn(st, i));
    }
    defineFields(std::move(fields));
    clearRows();
    if (rc == SQLITE_ROW)
        appendRow(std::move(firstRow));
    else
        m_cursor.reset();
    setActive(true);
    attachTo(&database);
    resetCursor();
}

bool Query::fetchRow()
{
    if (!m_cursor)
        return false;
    sqlite3_stmt* st = m_cursor->stmt;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        if (isActive()) {
            std::vector<QVariant> row;
            const int n = sqlite3_column_count(st);
            row.reserve(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                row.push_back(readColumn(st, i));
            appendRow(std::move(row));
        }
        return true;
    }
    sqlite3* db = sqlite3_db_handle(st);
    std::optional<DatabaseError> error;
    if (rc != SQLITE_DONE)
        error = nativeError(db);
    m_rowsAffected = sqlite3_changes(db);
    m_cursor.reset();
    if (error)
        throw *error;
    return false;
}

void Query::execSQL()
{
    close();
    Database& database = resolveDatabase();
    Connection& conn = database.connection();
    m_rowsAffected = 0;
    for (const std::string& s : translated(conn)) {
        runToEnd(conn, s);
        while (fetchRow()) {
        }
        m_cursor.reset();
    }
}

void Query::close()
{
    m_cursor.reset();
    DataSet::close();
}

// ---------------------------------------------------------------- MemTable

void MemTable::addFieldDef(const QString& name, FieldType type, int size)
{
    if (isActive())
        fail(QStringLiteral("Cannot change the fields of an open table"));
    m_defs.push_back({name, type, size});
}

void MemTable::open()
{
    if (isActive())
        return;
    std::vector<std::unique_ptr<Field>> fields;
    for (size_t i = 0; i < m_defs.size(); ++i)
        fields.push_back(makeField(static_cast<int>(i), m_defs[i].name, m_defs[i].type, m_defs[i].size));
    defineFields(std::move(fields));
    clearRows();
    setActive(true);
}

void MemTable::emptyTable()
{
    cancel();
    clearRows();
}

} // namespace vargo::db
