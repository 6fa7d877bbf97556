/*
 * Runs SQL text with named parameters against a database found through the session and feeds the
 * result to a data set; a second data set works purely from field definitions. Each edit of the
 * SQL lines closes the query and rebuilds its parameter list, so values are bound after the text
 * is set. Opening or executing translates the text into one or more statements, borrows each from
 * the connection for its run and hands it back afterwards. When opening, the last statement
 * supplies the rows, which are fetched one at a time through a cursor.
 */
#include "vargo/db/query.h"

#include "vargo/db/engine.h"

namespace vargo::db {

namespace {

bool isParamChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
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

// An index equal to count() is accepted here and appends; removeAt() refuses it.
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

// Replaces the whole list with a single notification, whereas repeated add() calls would reparse
// the parameters for each line.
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
    // A closing line break ends the last line and starts no new one: "a\r\nb\r\n" gives "a" and
    // "b". Empty text splits into one empty string, which goes too, leaving no lines.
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

namespace {

// A statement taken from its connection's cache for one run, given back when
// the run ends (also when it ends by an error).
class Lease {
public:
    // Copies the SQL and the parameter names, so the lease may outlive the translation it was
    // built from, as the cursor of an open query does.
    Lease(Connection& conn, const Connection::Translation& t, size_t index) : m_conn(&conn), m_sql(t.statements[index])
    {
        if (index < t.parameters.size())
            m_names = t.parameters[index];
        // Must be set before takeStatement(), because names() passes null without it. Null means
        // the translation has no entry for this statement, which differs from an entry with an
        // empty list.
        m_hasNames = index < t.parameters.size();
        m_stmt = conn.takeStatement(m_sql, names());
    }
    ~Lease() { giveBack(); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    EngineStatement* get() const { return m_stmt.get(); }
    EngineStatement* operator->() const { return m_stmt.get(); }
    explicit operator bool() const { return m_stmt != nullptr; }

    void giveBack()
    {
        // The connection may be gone before the lease, so m_conn is used only while it is still
        // live; otherwise the statement is just destroyed. A second call finds m_stmt null and
        // does nothing.
        if (m_stmt && Connection::isLive(m_conn))
            m_conn->recycleStatement(m_sql, names(), std::move(m_stmt));
        m_stmt.reset();
    }

private:
    const std::vector<std::string>* names() const { return m_hasNames ? &m_names : nullptr; }
    Connection* m_conn = nullptr;
    std::string m_sql;
    std::vector<std::string> m_names;
    bool m_hasNames = false;
    std::unique_ptr<EngineStatement> m_stmt;
};

} // namespace

struct Query::Cursor {
    Cursor(Connection& conn, const Connection::Translation& t, size_t index) : stmt(conn, t, index) { }
    Lease stmt;
    RowBuffer row;
};

Query::Query(const QString& databaseName, Session& session) : m_databaseName(databaseName), m_session(&session)
{
}

Query::~Query()
{
    Query::close();
}

// Closes first, since an open cursor holds a statement of the connection used so far.
void Query::setDatabaseName(const QString& name)
{
    close();
    m_databaseName = name;
}

// Collects the names after single colons in order of first appearance, ignoring case for
// duplicates: "a = :Id or b = :ID" gives just "Id". Quoted text and comments are skipped.
QStringList Query::parseParamNames(const QString& text)
{
    QStringList names;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // A doubled quote inside a string needs no special case: 'it''s' reads as two strings back
        // to back. An unclosed quote swallows the rest of the text.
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
            // The checks on the preceding character keep casts and times out: in "x::int" the
            // first colon follows a name character and the second follows a colon, and in "10:30"
            // the colon follows a digit.
            qsizetype j = i + 1;
            while (j < n && isParamChar(text[j]))
                ++j;
            const QString name = text.mid(i + 1, j - i - 1);
            bool seen = false;
            for (const QString& s : names)
                seen = seen || s.compare(name, Qt::CaseInsensitive) == 0;
            if (!seen)
                names << name;
            // The loop's own increment then lands on j, the first character after the name.
            i = j - 1;
        }
    }
    return names;
}

// Parameters whose names survive the edit are moved over as objects, keeping their bound values
// and staying valid for callers holding a pointer; the others are destroyed on return. A moved
// entry leaves null in the old list, hence the null test in the search.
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

Connection::Translation Query::translated(Connection& conn)
{
    const QString text = m_sql.text();
    // Trimmed because blank lines still produce line breaks in text().
    if (text.trimmed().isEmpty())
        fail(QStringLiteral("No SQL statement available"));
    // Lets database errors through unchanged and reports any other standard exception through
    // fail(), so that callers see one kind of error.
    try {
        return conn.translation(text);
    } catch (const DatabaseError&) {
        throw;
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
}

// Fills the values in the order the statement lists its names, not the order of m_params. A
// parameter never bound is an error rather than an implied null.
void Query::bindValues(const EngineStatement& st, std::vector<ParamValue>& values)
{
    values.clear();
    for (const QString& name : st.parameterNames()) {
        Param* p = findParam(name);
        if (!p || !p->isBound())
            fail(QStringLiteral("No value for parameter '%1'").arg(name));
        values.push_back({p->dataType(), p->value()});
    }
}

void Query::runToEnd(Connection& conn, const Connection::Translation& t, size_t index)
{
    Lease st(conn, t, index);
    if (!st)
        return; // only comments or blanks
    std::vector<ParamValue> values;
    bindValues(*st.get(), values);
    st->execute(values);
    // Each statement overwrites the count, so after a script it is that of the last one that ran;
    // blank pieces return earlier and leave it alone.
    m_rowsAffected = static_cast<int>(st->rowsAffected());
}

void Query::open()
{
    if (isActive())
        return;
    Database& database = resolveDatabase();
    Connection& conn = database.connection();
    const Connection::Translation t = translated(conn);
    if (t.statements.empty())
        fail(QStringLiteral("No SQL statement available"));
    // For three statements, 0 and 1 run to their end and 2 becomes the cursor. The empty check
    // above keeps this subtraction from wrapping around.
    const size_t last = t.statements.size() - 1;
    for (size_t k = 0; k < last; ++k)
        runToEnd(conn, t, k);
    // Held locally until the fields are defined, so an error on the way destroys it and returns
    // the statement to the connection.
    auto cursor = std::make_unique<Cursor>(conn, t, last);
    std::vector<ParamValue> values;
    if (cursor->stmt)
        bindValues(*cursor->stmt.get(), values);
    if (!cursor->stmt || !cursor->stmt->open(values))
        fail(QStringLiteral("The statement returns no result set"));
    std::vector<std::unique_ptr<Field>> fields;
    const std::vector<ColumnInfo>& columns = cursor->stmt->columns();
    for (size_t i = 0; i < columns.size(); ++i) {
        // Where the translation had to write a column under another name, the field gets the name
        // from the source text back.
        QString name = columns[i].name;
        for (const auto& [written, source] : t.columnNames)
            if (name == QString::fromUtf8(written.data(), qsizetype(written.size())))
                name = QString::fromStdString(source);
        fields.push_back(makeField(static_cast<int>(i), name, columns[i].type));
    }
    defineFields(std::move(fields));
    clearRows();
    m_cursor = std::move(cursor);
    setActive(true);
    attachTo(&database);
    resetCursor();
}

// Appends the next row and tells whether there was one. The cursor is dropped at the end of the
// rows or on an error, which frees the statement while the data set stays open; later calls return
// false.
bool Query::fetchRow()
{
    if (!m_cursor)
        return false;
    bool more = false;
    try {
        more = m_cursor->stmt->fetch(m_cursor->row);
    } catch (...) {
        m_cursor.reset();
        throw;
    }
    if (!more) {
        m_cursor.reset();
        return false;
    }
    appendRow(m_cursor->row);
    return true;
}

// Runs all statements, the last included, without keeping a result set. The count starts at zero,
// so text with nothing but comments reports no rows.
void Query::execSQL()
{
    close();
    Database& database = resolveDatabase();
    Connection& conn = database.connection();
    m_rowsAffected = 0;
    const Connection::Translation t = translated(conn);
    for (size_t k = 0; k < t.statements.size(); ++k)
        runToEnd(conn, t, k);
}

void Query::close()
{
    // The statement goes back before the base class closes.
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

// Builds the fields afresh from the definitions and starts without rows, so rows from an earlier
// opening are not kept.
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
    // Ends a pending edit before the rows under it disappear.
    cancel();
    clearRows();
}

} // namespace vargo::db
