#include "vargo/commission/dataset_pipeline.h"

#include "vargo/db/dataset.h"

#include <QDateTime>

#include <algorithm>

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
    if (!m_ordem.isEmpty())
        return ordena();
    m_dataSet.first();
    m_atEnd = m_dataSet.eof();
    return !m_atEnd;
}

bool DataSetPipeline::ordena()
{
    const int n = m_dataSet.recordCount();
    std::vector<int> campos;
    for (const QString& c : m_ordem)
        campos.push_back(indexOf(c));
    std::vector<std::vector<QVariant>> chaves(static_cast<size_t>(n));
    m_linhas.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        m_dataSet.setRecNo(i + 1);
        m_linhas[static_cast<size_t>(i)] = i + 1;
        for (int c : campos)
            chaves[static_cast<size_t>(i)].push_back(c < 0 ? QVariant() : m_dataSet.valueAt(c));
    }
    // Nulls first, numbers by value, anything else by its text.
    auto menor = [](const QVariant& a, const QVariant& b) {
        if (a.isNull() || b.isNull())
            return a.isNull() && !b.isNull();
        bool okA = false, okB = false;
        const double x = a.toDouble(&okA), y = b.toDouble(&okB);
        if (okA && okB)
            return x < y;
        return a.toString() < b.toString();
    };
    std::stable_sort(m_linhas.begin(), m_linhas.end(), [&](int l, int r) {
        const auto& a = chaves[static_cast<size_t>(l - 1)];
        const auto& b = chaves[static_cast<size_t>(r - 1)];
        for (size_t k = 0; k < a.size(); ++k) {
            if (menor(a[k], b[k]))
                return true;
            if (menor(b[k], a[k]))
                return false;
        }
        return false;
    });
    m_pos = 0;
    m_atEnd = n == 0;
    if (!m_atEnd)
        m_dataSet.setRecNo(m_linhas[0]);
    return !m_atEnd;
}

bool DataSetPipeline::next()
{
    if (m_atEnd || !m_dataSet.isActive())
        return false;
    if (!m_ordem.isEmpty()) {
        if (++m_pos >= static_cast<int>(m_linhas.size())) {
            m_atEnd = true;
            return false;
        }
        m_dataSet.setRecNo(m_linhas[static_cast<size_t>(m_pos)]);
        return true;
    }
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
    if (!m_ordem.isEmpty()) {
        if (m_pos <= 0)
            return false;
        m_dataSet.setRecNo(m_linhas[static_cast<size_t>(--m_pos)]);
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
    if (i < 0)
        return {};
    QVariant v = m_dataSet.valueAt(i);
    // Dates are stored as day numbers; the report formats dates as dates.
    const db::FieldType t = m_dataSet.field(i).dataType();
    if ((t == db::FieldType::DateTime || t == db::FieldType::Date) && !v.isNull() && v.canConvert<double>()
        && v.typeId() != QMetaType::QDateTime)
        return db::fromDateTime(v.toDouble());
    return v;
}

} // namespace vargo::commission
