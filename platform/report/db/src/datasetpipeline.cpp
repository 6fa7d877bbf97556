#include <vargo/report/datasetpipeline.h>
#include <vargo/report/reporterror.h>

#include <vargo/db/dataset.h>

#include <QDateTime>

namespace vargo::report {

namespace {

bool isDateField(const vargo::db::Field& f)
{
    return f.dataType() == vargo::db::FieldType::Date || f.dataType() == vargo::db::FieldType::DateTime;
}

} // namespace

DataSetPipeline::DataSetPipeline(vargo::db::DataSet& dataSet, QString name)
    : DataPipeline(name.isEmpty() ? dataSet.objectName() : std::move(name)), m_dataSet(dataSet)
{
}

void DataSetPipeline::requireOpen(const char* operation) const
{
    if (!m_dataSet.isActive())
        throw ReportError(QStringLiteral("pipeline '%1': %2 on data set '%3', which is not open")
                              .arg(name(), QLatin1String(operation), m_dataSet.objectName()));
}

// Moving the cursor of a query may read the next row from the database;
// its failures are passed on as report errors naming this pipeline.
bool DataSetPipeline::first()
{
    requireOpen("first");
    try {
        m_dataSet.first();
    } catch (const vargo::db::DatabaseError& e) {
        throw ReportError(QStringLiteral("pipeline '%1': %2").arg(name(), e.message()));
    }
    return !m_dataSet.eof();
}

bool DataSetPipeline::next()
{
    requireOpen("next");
    try {
        m_dataSet.next();
    } catch (const vargo::db::DatabaseError& e) {
        throw ReportError(QStringLiteral("pipeline '%1': %2").arg(name(), e.message()));
    }
    return !m_dataSet.eof();
}

bool DataSetPipeline::prior()
{
    requireOpen("prior");
    try {
        if (m_dataSet.eof()) {
            // Past the end the data set still stands on its last row (eof is
            // only a flag); its prior() would skip that row. Re-entering the
            // row it stands on clears the flag instead. An empty data set
            // stays at eof.
            if (m_dataSet.recNo() > 0)
                m_dataSet.setRecNo(m_dataSet.recNo());
        } else {
            m_dataSet.prior();
        }
    } catch (const vargo::db::DatabaseError& e) {
        throw ReportError(QStringLiteral("pipeline '%1': %2").arg(name(), e.message()));
    }
    return !m_dataSet.eof();
}

bool DataSetPipeline::eof() const
{
    return !m_dataSet.isActive() || m_dataSet.eof();
}

int DataSetPipeline::fieldCount() const
{
    return m_dataSet.fieldCount();
}

QString DataSetPipeline::fieldName(int index) const
{
    if (index < 0 || index >= m_dataSet.fieldCount())
        return {};
    return m_dataSet.field(index).fieldName();
}

vargo::db::Field* DataSetPipeline::fieldOf(const QString& field) const
{
    // findField compares names without regard to case.
    return m_dataSet.findField(field);
}

QVariant DataSetPipeline::value(const QString& field) const
{
    if (eof())
        return {};
    const vargo::db::Field* f = fieldOf(field);
    if (!f)
        return {};
    const QVariant v = m_dataSet.valueAt(f->index());
    if (v.isNull() || !isDateField(*f))
        return v;
    // Day numbers become date-times; a date kept as text (a column without
    // declared type) is passed on as it is rather than guessed at.
    bool ok = false;
    const double days = v.toDouble(&ok);
    if (!ok || v.typeId() == QMetaType::QString)
        return v;
    return vargo::db::fromDateTime(days);
}

QString DataSetPipeline::displayText(const QString& field) const
{
    if (eof())
        return {};
    const vargo::db::Field* f = fieldOf(field);
    if (!f)
        return {};
    try {
        return f->displayText();
    } catch (const vargo::db::DatabaseError& e) {
        // A value the field's type cannot show (text in a numeric column).
        throw ReportError(QStringLiteral("pipeline '%1', field '%2': %3").arg(name(), f->fieldName(), e.message()));
    }
}

} // namespace vargo::report
