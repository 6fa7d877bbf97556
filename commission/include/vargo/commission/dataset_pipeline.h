#pragma once
// A report pipeline over a dataset (a query or an in-memory table): the
// report engine walks the dataset's rows through it. The dataset is not owned
// and may be closed and reopened between runs (the deductions are reopened
// per agent); the pipeline reads whatever is open when the engine asks.
#include "vargo/report/datapipeline.h"

#include <QHash>
#include <QStringList>

#include <vector>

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

    /// Walks the rows ordered by these fields (stable: rows with equal keys
    /// keep the dataset's order); empty walks them as they are. The order is
    /// taken at first().
    void setOrdem(const QStringList& campos) { m_ordem = campos; }

private:
    int indexOf(const QString& field) const;
    bool ordena();

    db::DataSet& m_dataSet;
    // The dataset stays on its last row at the end; the engine's end position
    // is one past it, so it is kept here.
    bool m_atEnd = true;
    mutable QHash<QString, int> m_index; // as asked → field index (-1 unknown); cleared on first()
    QStringList m_ordem;
    std::vector<int> m_linhas; // with an order: dataset row numbers (1-based) in walking order
    int m_pos = -1;
};

} // namespace vargo::commission
