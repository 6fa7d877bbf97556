#pragma once
// The report's data pipeline over a dataset (the ReportBuilder pipeline on
// DS_Inconsistencia): the report walks the dataset's own cursor.

#include "vargo/db/dataset.h"
#include "vargo/report/datapipeline.h"

namespace vargo::inconsistencia {

class DataSetPipeline final : public vargo::report::DataPipeline {
public:
    DataSetPipeline(QString name, vargo::db::DataSet& ds) : DataPipeline(std::move(name)), m_ds(ds) { }

    bool first() override
    {
        m_ds.first();
        return !m_ds.eof();
    }
    bool next() override
    {
        m_ds.next();
        return !m_ds.eof();
    }
    bool prior() override
    {
        if (m_ds.eof())
            m_ds.last();
        else
            m_ds.prior();
        return !m_ds.eof() && !m_ds.isEmpty();
    }
    bool eof() const override { return m_ds.eof(); }
    int fieldCount() const override { return m_ds.fieldCount(); }
    QString fieldName(int index) const override { return m_ds.field(index).fieldName(); }
    QVariant value(const QString& field) const override
    {
        if (m_ds.eof())
            return {};
        const auto* f = m_ds.findField(field);
        return f ? f->value() : QVariant();
    }
    QString displayText(const QString& field) const override
    {
        if (m_ds.eof())
            return {};
        const auto* f = m_ds.findField(field);
        return f ? f->displayText() : QString();
    }

private:
    vargo::db::DataSet& m_ds;
};

} // namespace vargo::inconsistencia
