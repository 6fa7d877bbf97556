#include <vargo/report/datasetpipeline.h>
#include <vargo/report/reporterror.h>

#include <vargo/db/dataset.h>

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vargo::report {

namespace {

bool isDateField(const vargo::db::Field& f)
{
    return f.dataType() == vargo::db::FieldType::Date || f.dataType() == vargo::db::FieldType::DateTime;
}

// One cell of an ordering key, read once before the sort: 16 bytes, the
// value's text kept aside only where a comparison may need it.
struct SortKey {
    double number = 0; // the value as a number, when it reads as one
    std::uint32_t text = kNoText; // its text among the texts kept
    bool null = true;
    bool numeric = false;
    bool integer = false; // held as an integer: its text has no decimals
    static constexpr std::uint32_t kNoText = 0xffffffffu;
};

struct SortKeys {
    std::vector<SortKey> keys;
    std::vector<QString> texts; // of the values that are not plain numbers

    SortKey make(const QVariant& v)
    {
        SortKey k;
        k.null = v.isNull();
        if (k.null)
            return k;
        k.number = v.toDouble(&k.numeric);
        // A number's text follows from the number (integers up to 2^53);
        // any other value keeps its own.
        k.integer = (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            && std::fabs(k.number) < 9007199254740992.0;
        if (!k.integer && v.typeId() != QMetaType::Double) {
            k.text = static_cast<std::uint32_t>(texts.size());
            texts.push_back(v.toString());
        }
        return k;
    }

    QString textOf(const SortKey& k) const
    {
        if (k.text != SortKey::kNoText)
            return texts[k.text];
        return k.integer ? QString::number(static_cast<qint64>(k.number)) : QVariant(k.number).toString();
    }

    // Nulls first, numbers by value, anything else by its text.
    bool lessThan(const SortKey& a, const SortKey& b) const
    {
        if (a.null || b.null)
            return a.null && !b.null;
        if (a.numeric && b.numeric)
            return a.number < b.number;
        return textOf(a) < textOf(b);
    }
};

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

void DataSetPipeline::moved()
{
    ++m_walked;
    if (m_progress && !m_progress(m_walked))
        throw ReportCancelled(QStringLiteral("pipeline '%1': stopped on request after %2 row(s)").arg(name()).arg(m_walked));
}

// Moving the cursor of a query may read the next row from the database;
// its failures are passed on as report errors naming this pipeline.
bool DataSetPipeline::first()
{
    requireOpen("first");
    m_index.clear(); // a reopened query may have other fields
    m_recent.clear();
    m_walked = 0;
    try {
        if (m_order.isEmpty()) {
            m_dataSet.first();
        } else {
            sortRows();
            m_pos = 0;
            if (!m_rows.empty())
                m_dataSet.setRecNo(m_rows.front());
        }
    } catch (const vargo::db::DatabaseError& e) {
        throw ReportError(QStringLiteral("pipeline '%1': %2").arg(name(), e.message()));
    }
    if (eof())
        return false;
    moved();
    return true;
}

void DataSetPipeline::sortRows()
{
    const int n = m_dataSet.recordCount();
    std::vector<int> fields;
    for (const QString& f : m_order)
        fields.push_back(indexOf(f));
    const size_t width = fields.size();
    SortKeys sorted;
    std::vector<SortKey>& keys = sorted.keys;
    keys.resize(static_cast<size_t>(n) * width);
    m_rows.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        m_dataSet.setRecNo(i + 1);
        m_rows[static_cast<size_t>(i)] = i + 1;
        for (size_t k = 0; k < width; ++k) {
            if (fields[k] >= 0)
                keys[static_cast<size_t>(i) * width + k] = sorted.make(m_dataSet.valueAt(fields[k]));
        }
    }
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](int l, int r) {
        const SortKey* a = &keys[static_cast<size_t>(l - 1) * width];
        const SortKey* b = &keys[static_cast<size_t>(r - 1) * width];
        for (size_t k = 0; k < width; ++k) {
            if (sorted.lessThan(a[k], b[k]))
                return true;
            if (sorted.lessThan(b[k], a[k]))
                return false;
        }
        return false;
    });
}

bool DataSetPipeline::next()
{
    requireOpen("next");
    if (eof())
        return false;
    try {
        if (m_order.isEmpty()) {
            m_dataSet.next();
        } else if (++m_pos < static_cast<qint64>(m_rows.size())) {
            m_dataSet.setRecNo(m_rows[static_cast<size_t>(m_pos)]);
        }
    } catch (const vargo::db::DatabaseError& e) {
        throw ReportError(QStringLiteral("pipeline '%1': %2").arg(name(), e.message()));
    }
    if (eof())
        return false;
    moved();
    return true;
}

bool DataSetPipeline::prior()
{
    requireOpen("prior");
    try {
        if (!m_order.isEmpty()) {
            if (m_pos > 0)
                --m_pos;
            if (m_pos < static_cast<qint64>(m_rows.size()))
                m_dataSet.setRecNo(m_rows[static_cast<size_t>(m_pos)]);
        } else if (m_dataSet.eof()) {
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
    return !eof();
}

bool DataSetPipeline::eof() const
{
    if (!m_dataSet.isActive())
        return true;
    if (!m_order.isEmpty())
        return m_pos >= static_cast<qint64>(m_rows.size());
    return m_dataSet.eof();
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

int DataSetPipeline::indexOf(const QString& field) const
{
    // The engine asks for the same few names (its components' own strings)
    // row after row: a name whose text is shared with one asked before is
    // found by where its text lives, without hashing it again. The names kept
    // hold their texts, so a text cannot move while it is a key here.
    const void* text = field.constData();
    for (const auto& [kept, index] : m_recent) {
        if (kept.constData() == text && kept.size() == field.size())
            return index;
    }
    int index;
    const auto it = m_index.constFind(field);
    if (it != m_index.constEnd()) {
        index = *it;
    } else {
        // findField compares names without regard to case.
        const vargo::db::Field* f = m_dataSet.findField(field);
        index = f ? f->index() : -1;
        m_index.insert(field, index);
    }
    if (m_recent.size() < kRecentNames && !field.isEmpty())
        m_recent.emplace_back(field, index);
    return index;
}

QVariant DataSetPipeline::value(const QString& field) const
{
    if (eof())
        return {};
    const int index = indexOf(field);
    if (index < 0)
        return {};
    QVariant v = m_dataSet.valueAt(index);
    if (v.isNull() || !isDateField(m_dataSet.field(index)))
        return v;
    // Day numbers become date-times; a date kept as text (a column without
    // declared type) is passed on as it is rather than guessed at.
    if (v.typeId() == QMetaType::QString)
        return v;
    bool ok = false;
    const double days = v.toDouble(&ok);
    if (!ok)
        return v;
    return vargo::db::fromDateTime(days);
}

QString DataSetPipeline::displayText(const QString& field) const
{
    if (eof())
        return {};
    const int index = indexOf(field);
    if (index < 0)
        return {};
    const vargo::db::Field& f = m_dataSet.field(index);
    try {
        return f.displayText();
    } catch (const vargo::db::DatabaseError& e) {
        // A value the field's type cannot show (text in a numeric column).
        throw ReportError(QStringLiteral("pipeline '%1', field '%2': %3").arg(name(), f.fieldName(), e.message()));
    }
}

} // namespace vargo::report
