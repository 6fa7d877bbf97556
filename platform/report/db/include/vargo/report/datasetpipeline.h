#pragma once

#include <vargo/report/datapipeline.h>

#include <QHash>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace vargo::db {
class DataSet;
class Field;
} // namespace vargo::db

namespace vargo::report {

// A report pipeline over a data set of the database layer (a Query or a
// MemTable). The data set is not owned and must outlive the pipeline; it must
// be open when a report walks it (a closed one is reported as a ReportError
// naming the pipeline). It may be closed and reopened between runs (a
// sub-report's query reopened per group): field positions are looked up again
// at first().
//
// The data set keeps the rows it has read (past its row memory limit in a
// temporary file), so prior() costs next to nothing. Without
// an order its cursor is the pipeline's cursor: moving one moves the other.
// Rows may be appended to a MemTable while a report runs (from band events),
// as long as the report is not walking that same table at that moment.
//
// End of data: next() past the last row leaves the pipeline at eof (no row,
// values invalid); prior() from there is back on the last row, and prior() on
// the first row stays on it. An empty data set stays at eof.
//
// Values are the data set's raw values, except date and date-time fields:
// the data set holds those as day numbers (days since 30/12/1899), the
// pipeline hands them out as QDateTime so display formats such as
// "dd/mm/yyyy" apply to them; a date held as text (a column without declared
// type) is passed on as it is rather than guessed at. displayText() is the
// field's own display text (its display format when it has one), as a grid
// over the data set shows it.
class DataSetPipeline : public DataPipeline {
public:
    // The name defaults to the data set's object name.
    explicit DataSetPipeline(vargo::db::DataSet& dataSet, QString name = {});

    // Walks the rows ordered by these fields, ascending, stable (rows with
    // equal keys keep the data set's order); empty walks them as they are.
    // Nulls come first, numbers and dates by value, anything else by its
    // text. The order is taken at first(), which then reads every row and
    // keeps their keys and positions in memory (the rows themselves stay
    // where the data set keeps them); the data set's cursor follows the
    // pipeline but not the other way round.
    void setOrder(const QStringList& fields) { m_order = fields; }
    const QStringList& order() const { return m_order; }

    // Called with the number of rows walked so far each time the pipeline
    // moves on to a row (first() restarts the count at 1, next() adds one;
    // prior() does not count); a handler that returns false stops the run:
    // the move throws ReportCancelled.
    using Progress = std::function<bool(qint64 rowsWalked)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }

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
    int indexOf(const QString& field) const;
    void sortRows();
    void moved();

    vargo::db::DataSet& m_dataSet;
    QStringList m_order;
    std::vector<int> m_rows; // with an order: the data set's row numbers (1-based) in walking order
    qint64 m_pos = 0; // with an order: index into m_rows; m_rows.size() is the end
    qint64 m_walked = 0;
    Progress m_progress;
    mutable QHash<QString, int> m_index; // name as asked → field index, -1 when unknown
    static constexpr size_t kRecentNames = 64;
    mutable std::vector<std::pair<QString, int>> m_recent; // names asked, their texts shared with the asker's
};

} // namespace vargo::report
