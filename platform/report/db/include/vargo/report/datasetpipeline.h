#pragma once

#include <vargo/report/datapipeline.h>

namespace vargo::db {
class DataSet;
class Field;
} // namespace vargo::db

namespace vargo::report {

// A report pipeline over a data set of the database layer (a Query or a
// MemTable). The data set is not owned and must outlive the pipeline; it must
// be open when a report walks it (a closed one is reported as a ReportError
// naming the pipeline).
//
// The data set keeps the rows it has read, so prior() costs nothing. Its
// cursor is the pipeline's cursor: moving one moves the other. Rows may be
// appended to a MemTable while a report runs (from band events), as long as
// the report is not walking that same table at that moment.
//
// Values are the data set's raw values, except date and date-time fields:
// the data set holds those as day numbers (days since 30/12/1899), the
// pipeline hands them out as QDateTime so display formats such as
// "dd/mm/yyyy" apply to them. displayText() is the field's own display text
// (its display format when it has one), as a grid over the data set shows it.
class DataSetPipeline : public DataPipeline {
public:
    // The name defaults to the data set's object name.
    explicit DataSetPipeline(vargo::db::DataSet& dataSet, QString name = {});

    bool first() override;
    bool next() override;
    bool prior() override;
    bool eof() const override;

    int fieldCount() const override;
    QString fieldName(int index) const override;
    QVariant value(const QString& field) const override;
    QString displayText(const QString& field) const override;

    vargo::db::DataSet& dataSet() const { return m_dataSet; }

private:
    void requireOpen(const char* operation) const;
    vargo::db::Field* fieldOf(const QString& field) const;

    vargo::db::DataSet& m_dataSet;
};

} // namespace vargo::report
