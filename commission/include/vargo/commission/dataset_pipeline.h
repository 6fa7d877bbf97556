#pragma once
// A report pipeline over a dataset (a query or an in-memory table): the
// report engine walks the dataset's rows through it. The dataset is not owned
// and may be closed and reopened between runs (the deductions are reopened
// per agent); the pipeline reads whatever is open when the engine asks.
#include "vargo/report/datapipeline.h"

#include <QHash>

namespace vargo::db {
class DataSet;
}

namespace vargo::commission {

class DataSetPipeline : public report::DataPipeline {
public:
    DataSetPipeline(QString name, db::DataSet& dataSet);

    bool first() override;
    bool next() override;
    bool prior() override;
    bool eof() const override;
    int fieldCount() const override;
    QString fieldName(int index) const override;
    QVariant value(const QString& field) const override;

    db::DataSet& dataSet() const { return m_dataSet; }

private:
    int indexOf(const QString& field) const;

    db::DataSet& m_dataSet;
    // The dataset stays on its last row at the end; the engine's end position
    // is one past it, so it is kept here.
    bool m_atEnd = true;
    mutable QHash<QString, int> m_index; // as asked → field index (-1 unknown); cleared on first()
};

} // namespace vargo::commission
