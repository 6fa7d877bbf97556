// Row sources for the export writers: a dataset adapter and a streaming
// statement that keeps no rows (the engine's typed rows straight into the
// writers).

#include "vargo/forms/report_export.h"

#include "fast_text_p.h"

#include "vargo/db/connection.h"
#include "vargo/db/dataset.h"
#include "vargo/format/datetime.h"
#include "vargo/format/numbers.h"

#include <charconv>
#include <cmath>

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

// Rows straight from the engine's statement, one typed row at a time; the
// columns are typed as the dataset layer types them.
class SqlSource final : public RowSource {
public:
    // A statement typed for an export only reads: the connection refuses
    // every write (also one a server routine would make) while it runs.
    SqlSource(vargo::db::Connection& conn, const QString& sql) : m_readOnly(conn)
    {
        try {
            const vargo::db::Connection::Translation t = conn.translation(sql);
            const std::vector<std::string>& stmts = t.statements;
            if (stmts.empty())
                throw ExportError(QStringLiteral("The statement is empty"));
            const auto names = [&](size_t i) { return i < t.parameters.size() ? &t.parameters[i] : nullptr; };
            // Parameters nobody can give a value here read as NULL.
            const auto nulls = [](const vargo::db::EngineStatement& st) {
                return std::vector<vargo::db::ParamValue>(st.parameterNames().size(),
                                                          {vargo::db::FieldType::String, QVariant()});
            };
            for (size_t i = 0; i + 1 < stmts.size(); ++i) {
                if (auto st = conn.engine().prepare(stmts[i], names(i)))
                    st->execute(nulls(*st));
            }
            m_stmt = conn.engine().prepare(stmts.back(), names(stmts.size() - 1));
            if (!m_stmt || !m_stmt->open(nulls(*m_stmt)))
                throw ExportError(QStringLiteral("The statement returns no result set"));
            for (const vargo::db::ColumnInfo& c : m_stmt->columns())
                m_columns.push_back({c.name, c.name, fromFieldType(c.type)});
            step();
        } catch (const vargo::db::DatabaseError& e) {
            rethrow(e);
        }
    }

    const std::vector<Column>& columns() const override { return m_columns; }
    bool atEnd() const override { return m_end; }
    void next() override
    {
        if (!m_end)
            step();
    }
    bool isNull(int c) const override { return m_row.isNull(c); }
    double asFloat(int c) const override
    {
        switch (m_row.type(c)) {
        case CellType::Integer:
            return static_cast<double>(m_row.integer(c));
        case CellType::Float:
        case CellType::DateTime:
            return m_row.number(c);
        case CellType::Text: {
            const std::string_view b = m_row.bytes(c);
            double d = 0;
            std::from_chars(b.data(), b.data() + b.size(), d);
            return d;
        }
        default:
            return 0;
        }
    }
    qint64 asInteger(int c) const override
    {
        if (m_row.type(c) == CellType::Integer)
            return m_row.integer(c);
        return static_cast<qint64>(std::trunc(asFloat(c)));
    }
    double asDateTime(int c) const override { return asFloat(c); }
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
        const bool date = t == ColumnType::DateTime || t == ColumnType::Date;
        switch (m_row.type(c)) {
        case CellType::Null:
            return;
        case CellType::Integer:
            if (date)
                break;
            appendInteger(m_row.integer(c), out);
            return;
        case CellType::Float: {
            if (date)
                break;
            const double d = m_row.number(c);
            if (t == ColumnType::Integer && d == std::trunc(d) && std::fabs(d) < 9e15)
                appendInteger(static_cast<qint64>(d), out);
            else
                detail::appendFloat(d, out);
            return;
        }
        case CellType::DateTime:
            break;
        case CellType::Text:
        case CellType::Blob:
            // A date column's text that is no number is written as it is.
            out.append(m_row.bytes(c));
            return;
        }
        // A date column: the text of its day number.
        detail::appendDateTime(asFloat(c), out);
    }

private:
    using CellType = vargo::db::CellType;

    static void appendInteger(qint64 v, std::string& out)
    {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, r.ptr);
    }
    void step()
    {
        try {
            if (!m_stmt->fetch(m_row))
                m_end = true;
        } catch (const vargo::db::DatabaseError& e) {
            m_end = true;
            rethrow(e);
        }
    }
    [[noreturn]] static void rethrow(const vargo::db::DatabaseError& e)
    {
        if (e.kind() == vargo::db::DatabaseError::Kind::ReadOnly)
            throw vargo::db::DatabaseError(
                QStringLiteral("The export's statement tries to change data; an export may only read"), e.nativeCode(),
                e.kind());
        throw;
    }

    vargo::db::Connection::ReadOnlyScope m_readOnly; // outlives the statement
    std::unique_ptr<vargo::db::EngineStatement> m_stmt;
    vargo::db::RowBuffer m_row;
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
