#include "vargo/commission/dataset_pipeline.h"

#include "vargo/db/dataset.h"

namespace vargo::commission {

DataSetPipeline::DataSetPipeline(QString name, db::DataSet& dataSet)
    : report::DataPipeline(std::move(name)), m_dataSet(dataSet)
{
}

bool DataSetPipeline::first()
{
    m_index.clear(); // a reopened query may have other fields
    if (!m_dataSet.isActive()) {
        m_atEnd = true;
        return false;
    }
    m_dataSet.first();
    m_atEnd = m_dataSet.eof();
    return !m_atEnd;
}

bool DataSetPipeline::next()
{
    if (m_atEnd || !m_dataSet.isActive())
        return false;
    m_dataSet.next();
    m_atEnd = m_dataSet.eof();
    return !m_atEnd;
}

bool DataSetPipeline::prior()
{
    if (!m_dataSet.isActive() || m_dataSet.isEmpty())
        return false;
    if (m_atEnd) {
        m_atEnd = false; // the dataset already sits on its last row
        return true;
    }
    const int before = m_dataSet.recNo();
    m_dataSet.prior();
    return m_dataSet.recNo() != before;
}

bool DataSetPipeline::eof() const
{
    return m_atEnd || !m_dataSet.isActive();
}

int DataSetPipeline::fieldCount() const
{
    return m_dataSet.isActive() ? m_dataSet.fieldCount() : 0;
}

QString DataSetPipeline::fieldName(int index) const
{
    return m_dataSet.fieldNames().value(index);
}

int DataSetPipeline::indexOf(const QString& field) const
{
    auto it = m_index.constFind(field);
    if (it != m_index.constEnd())
        return *it;
    const db::Field* f = m_dataSet.findField(field);
    const int i = f ? f->index() : -1;
    m_index.insert(field, i);
    return i;
}

QVariant DataSetPipeline::value(const QString& field) const
{
    if (eof())
        return {};
    const int i = indexOf(field);
    return i < 0 ? QVariant() : m_dataSet.valueAt(i);
}

} // namespace vargo::commission
