#include <vargo/report/memorytable.h>
#include <vargo/report/reporterror.h>

namespace vargo::report {

MemoryTable::MemoryTable(QString name, QStringList columns) : DataPipeline(std::move(name)), m_columns(std::move(columns))
{
}

bool MemoryTable::first()
{
    m_current = 0;
    return !m_rows.empty();
}

bool MemoryTable::next()
{
    if (m_current < rowCount())
        ++m_current;
    return m_current < rowCount();
}

bool MemoryTable::prior()
{
    if (m_current > 0)
        --m_current;
    return m_current >= 0 && m_current < rowCount();
}

bool MemoryTable::eof() const
{
    return m_current < 0 || m_current >= rowCount();
}

int MemoryTable::fieldCount() const
{
    return static_cast<int>(m_columns.size());
}

QString MemoryTable::fieldName(int index) const
{
    return index >= 0 && index < m_columns.size() ? m_columns.at(index) : QString();
}

int MemoryTable::columnIndex(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int MemoryTable::checkedColumn(const QString& field) const
{
    const int column = columnIndex(field);
    if (column < 0)
        throw ReportError(QStringLiteral("table '%1': no column '%2'").arg(name(), field));
    return column;
}

QVariant MemoryTable::value(const QString& field) const
{
    if (eof())
        return {};
    const int column = columnIndex(field);
    if (column < 0)
        return {};
    return m_rows[static_cast<size_t>(m_current)].value(column);
}

int MemoryTable::appendRow(const QVariantList& values)
{
    if (values.size() > m_columns.size())
        throw ReportError(QStringLiteral("table '%1': row of %2 values for %3 columns")
                              .arg(name())
                              .arg(values.size())
                              .arg(m_columns.size()));
    QVariantList row = values;
    while (row.size() < m_columns.size())
        row.append(QVariant());
    m_rows.push_back(std::move(row));
    m_current = rowCount() - 1;
    return m_current;
}

QVariant MemoryTable::cell(int row, const QString& field) const
{
    if (row < 0 || row >= rowCount())
        throw ReportError(QStringLiteral("table '%1': no row %2").arg(name()).arg(row));
    return m_rows[static_cast<size_t>(row)].at(checkedColumn(field));
}

void MemoryTable::setCell(int row, const QString& field, const QVariant& value)
{
    if (row < 0 || row >= rowCount())
        throw ReportError(QStringLiteral("table '%1': no row %2").arg(name()).arg(row));
    m_rows[static_cast<size_t>(row)][checkedColumn(field)] = value;
}

int MemoryTable::find(const QStringList& fields, const QVariantList& values) const
{
    std::vector<int> columns;
    for (const QString& field : fields)
        columns.push_back(checkedColumn(field));
    for (int r = 0; r < rowCount(); ++r) {
        bool match = true;
        for (size_t i = 0; i < columns.size() && match; ++i)
            match = m_rows[static_cast<size_t>(r)].at(columns[i]) == values.value(static_cast<int>(i));
        if (match)
            return r;
    }
    return -1;
}

void MemoryTable::clear()
{
    m_rows.clear();
    m_current = -1;
}

} // namespace vargo::report
