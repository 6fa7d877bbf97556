#pragma once

#include <vargo/report/datapipeline.h>

#include <QStringList>
#include <QVariantList>

#include <vector>

namespace vargo::report {

// A table held in memory, usable as a pipeline. Event handlers may append or
// change rows while a report runs (the rows a later sub-report prints), as
// long as the table itself is not being walked at that moment.
class MemoryTable : public DataPipeline {
public:
    MemoryTable(QString name, QStringList columns);

    bool first() override;
    bool next() override;
    bool prior() override;
    bool eof() const override;
    int fieldCount() const override;
    QString fieldName(int index) const override;
    QVariant value(const QString& field) const override;

    int columnIndex(const QString& field) const; // -1 when unknown
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int currentRow() const { return m_current; } // -1 before first(), rowCount() at eof

    // Appends a row (missing trailing values are null, extra ones are an error)
    // and makes it current. Returns its index.
    int appendRow(const QVariantList& values);
    QVariant cell(int row, const QString& field) const;
    void setCell(int row, const QString& field, const QVariant& value);
    // Index of the first row whose fields equal the given values, or -1.
    int find(const QStringList& fields, const QVariantList& values) const;
    void clear();

private:
    int checkedColumn(const QString& field) const;

    QStringList m_columns;
    std::vector<QVariantList> m_rows;
    int m_current = -1;
};

} // namespace vargo::report
