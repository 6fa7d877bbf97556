// Row sources for the export writers: a dataset adapter and a streaming
// statement that keeps no rows (sqlite3_step straight into the writers).

#include "vargo/forms/report_export.h"

#include "fast_text_p.h"

#include "vargo/db/connection.h"
#include "vargo/db/dataset.h"
#include "vargo/format/datetime.h"
#include "vargo/format/numbers.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <sqlite3.h>

namespace vargo::forms::exporta {

RowSource::~RowSource() = default;

void RowSource::appendUtf8(int column, std::string& out) const
{
    out += text(column).toStdString();
}

void RowSource::appendDisplayUtf8(int column, std::string& out) const
{
    out += displayText(column).toStdString();
}

ExportError::ExportError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message)
{
}

namespace {

ColumnType fromFieldType(vargo::db::FieldType t)
{
    using vargo::db::FieldType;
    switch (t) {
    case FieldType::Integer:
        return ColumnType::Integer;
    case FieldType::Float:
        return ColumnType::Float;
    case FieldType::Date:
        return ColumnType::Date;
    case FieldType::DateTime:
        return ColumnType::DateTime;
    case FieldType::Blob:
        return ColumnType::Blob;
    case FieldType::String:
    case FieldType::Unknown:
        break;
    }
    return ColumnType::String;
}

class DataSetSource final : public RowSource {
public:
    DataSetSource(vargo::db::DataSet& ds, bool fromFirst) : m_ds(ds)
    {
        if (!ds.isActive())
            throw ExportError(QStringLiteral("%1: the dataset is not open").arg(ds.objectName()));
        for (int i = 0; i < ds.fieldCount(); ++i) {
            const auto& f = ds.field(i);
            m_columns.push_back({f.fieldName(), f.displayLabel(), fromFieldType(f.dataType())});
        }
        if (fromFirst)
            ds.first();
    }
    const std::vector<Column>& columns() const override { return m_columns; }
    bool atEnd() const override { return m_ds.eof(); }
    void next() override { m_ds.next(); }
    bool isNull(int c) const override { return m_ds.field(c).isNull(); }
    double asFloat(int c) const override { return m_ds.field(c).asFloat(); }
    qint64 asInteger(int c) const override { return m_ds.field(c).asInteger(); }
    double asDateTime(int c) const override { return m_ds.field(c).asDateTime(); }
    QString text(int c) const override { return m_ds.field(c).asString(); }
    QString displayText(int c) const override { return m_ds.field(c).displayText(); }

private:
    vargo::db::DataSet& m_ds;
    std::vector<Column> m_columns;
};

ColumnType typeFromDecl(const char* decl, int firstValueType)
{
    if (decl) {
        const QString d = QString::fromLatin1(decl).trimmed().toUpper();
        if (d.startsWith(QLatin1String("DATE")) || d.startsWith(QLatin1String("TIMESTAMP")))
            return ColumnType::DateTime;
        if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")) || d.contains(QLatin1String("CLOB")))
            return ColumnType::String;
        if (d.contains(QLatin1String("BLOB")) || d.contains(QLatin1String("RAW")))
            return ColumnType::Blob;
        if (d.startsWith(QLatin1String("INT")) || d == QLatin1String("BIGINT") || d == QLatin1String("SMALLINT"))
            return ColumnType::Integer;
        if (d.startsWith(QLatin1String("NUMBER"))) {
            static const QRegularExpression whole(QStringLiteral("^NUMBER\\s*\\(\\s*\\d+\\s*(,\\s*0\\s*)?\\)$"));
            return whole.match(d).hasMatch() ? ColumnType::Integer : ColumnType::Float;
        }
        if (!d.isEmpty())
            return ColumnType::Float;
    }
    switch (firstValueType) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return ColumnType::Float;
    case SQLITE_BLOB:
        return ColumnType::Blob;
    default:
        return ColumnType::String;
    }
}

// Same typing rules as the dataset layer: declared type first, else the
// first value's storage class.
class SqlSource final : public RowSource {
public:
    // A statement typed for an export only reads: the connection refuses
    // every write (also one a server routine would make) while it runs.
    SqlSource(vargo::db::Connection& conn, const QString& sql) : m_readOnly(conn), m_db(conn.native())
    {
        const std::vector<std::string> stmts = conn.translate(sql);
        if (stmts.empty())
            throw ExportError(QStringLiteral("The statement is empty"));
        for (size_t i = 0; i + 1 < stmts.size(); ++i)
            conn.execNative(QString::fromStdString(stmts[i]));
        sqlite3_stmt* st = nullptr;
        const int rc = sqlite3_prepare_v2(m_db, stmts.back().c_str(), -1, &st, nullptr);
        m_stmt.reset(st);
        m_st = st;
        if (rc != SQLITE_OK)
            fail();
        const int n = sqlite3_column_count(m_st);
        if (n == 0)
            throw ExportError(QStringLiteral("The statement returns no result set"));
        step();
        for (int i = 0; i < n; ++i) {
            const QString name = QString::fromUtf8(sqlite3_column_name(m_st, i));
            m_columns.push_back(
                {name, name,
                 typeFromDecl(sqlite3_column_decltype(m_st, i), m_end ? SQLITE_TEXT : sqlite3_column_type(m_st, i))});
        }
    }

    const std::vector<Column>& columns() const override { return m_columns; }
    bool atEnd() const override { return m_end; }
    void next() override
    {
        if (!m_end)
            step();
    }
    bool isNull(int c) const override { return sqlite3_column_type(m_st, c) == SQLITE_NULL; }
    double asFloat(int c) const override { return sqlite3_column_double(m_st, c); }
    qint64 asInteger(int c) const override
    {
        if (sqlite3_column_type(m_st, c) == SQLITE_FLOAT)
            return static_cast<qint64>(std::trunc(sqlite3_column_double(m_st, c)));
        return sqlite3_column_int64(m_st, c);
    }
    double asDateTime(int c) const override { return sqlite3_column_double(m_st, c); }
    QString text(int c) const override
    {
        std::string s;
        appendUtf8(c, s);
        return QString::fromStdString(s);
    }
    // No display formats here: the display text is the plain text.
    void appendDisplayUtf8(int c, std::string& out) const override { appendUtf8(c, out); }
    void appendUtf8(int c, std::string& out) const override
    {
        const ColumnType t = m_columns[static_cast<size_t>(c)].type;
        switch (sqlite3_column_type(m_st, c)) {
        case SQLITE_NULL:
            return;
        case SQLITE_INTEGER:
            if (t == ColumnType::DateTime || t == ColumnType::Date)
                break;
            appendInteger(sqlite3_column_int64(m_st, c), out);
            return;
        case SQLITE_FLOAT: {
            if (t == ColumnType::DateTime || t == ColumnType::Date)
                break;
            const double d = sqlite3_column_double(m_st, c);
            if (t == ColumnType::Integer && d == std::trunc(d) && std::fabs(d) < 9e15)
                appendInteger(static_cast<qint64>(d), out);
            else
                detail::appendFloat(d, out);
            return;
        }
        default: {
            if (t == ColumnType::DateTime || t == ColumnType::Date)
                break;
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c));
            out.append(p, static_cast<size_t>(sqlite3_column_bytes(m_st, c)));
            return;
        }
        }
        // A date column: the text of its day number, unless it is no number.
        if (sqlite3_column_type(m_st, c) == SQLITE_TEXT) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c));
            out.append(p, static_cast<size_t>(sqlite3_column_bytes(m_st, c)));
            return;
        }
        detail::appendDateTime(sqlite3_column_double(m_st, c), out);
    }

private:
    static void appendInteger(qint64 v, std::string& out)
    {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, r.ptr);
    }
    void step()
    {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return;
        m_end = true;
        if (rc != SQLITE_DONE)
            fail();
    }
    [[noreturn]] void fail() const
    {
        const int code = sqlite3_extended_errcode(m_db);
        if ((code & 0xff) == SQLITE_READONLY)
            throw vargo::db::DatabaseError(
                QStringLiteral("The export's statement tries to change data; an export may only read"), code);
        throw vargo::db::DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)), code);
    }

    struct Finalize {
        void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
    };
    vargo::db::Connection::ReadOnlyScope m_readOnly; // outlives the statement
    sqlite3* m_db;
    std::unique_ptr<sqlite3_stmt, Finalize> m_stmt; // owns m_st
    sqlite3_stmt* m_st = nullptr;
    std::vector<Column> m_columns;
    bool m_end = false;
};

} // namespace

std::unique_ptr<RowSource> fromDataSet(vargo::db::DataSet& dataSet, bool fromFirst)
{
    return std::make_unique<DataSetSource>(dataSet, fromFirst);
}

std::unique_ptr<RowSource> fromSql(vargo::db::Connection& connection, const QString& sql)
{
    return std::make_unique<SqlSource>(connection, sql);
}

} // namespace vargo::forms::exporta
