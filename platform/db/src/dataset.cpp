#include "vargo/db/dataset.h"
#include "vargo/db/database.h"

#include "vargo/format/datetime.h"
#include "vargo/format/numbers.h"

#include <QLocale>
#include <cmath>

namespace vargo::db {

// ---------------------------------------------------------------- Field

Field::Field(DataSet* owner, int index, QString name, FieldType type, int size)
    : m_owner(owner), m_index(index), m_name(std::move(name)), m_type(type), m_size(size)
{
}

QVariant Field::value() const
{
    return m_owner->valueAt(m_index);
}

bool Field::isNull() const
{
    return value().isNull();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    switch (m_type) {
    case FieldType::Date:
    case FieldType::DateTime:
        if (v.canConvert<double>() && v.typeId() != QMetaType::QString) {
            return vargo::DateTimeToStr(v.toDouble());
        }
        break;
    case FieldType::Float:
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
            return vargo::FloatToStr(v.toDouble());
        }
        break;
    default:
        break;
    }
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (m_type == FieldType::Integer || d == std::trunc(d))
            return QString::number(static_cast<qint64>(d));
        return vargo::FloatToStr(d);
    }
    return v.toString();
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        double d = 0;
        if (!vargo::TryStrToFloat(s, d))
            throw DatabaseError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
        return d;
    }
    if (v.typeId() == QMetaType::QByteArray)
        throw DatabaseError(QStringLiteral("Field '%1' cannot be read as a number").arg(m_name));
    return v.toDouble();
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong();
    const double d = asFloat();
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        throw DatabaseError(QStringLiteral("Field '%1': value out of integer range").arg(m_name));
    return std::llround(d);
}

DateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        for (const char* fmt : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
            const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(fmt));
            if (dt.isValid())
                return toDateTime(dt);
        }
        throw DatabaseError(QStringLiteral("'%1' is not a valid date and time").arg(s));
    }
    return asFloat();
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return asString().toUtf8();
}

QString Field::displayText() const
{
    if (isNull())
        return {};
    if (!m_format.isEmpty() && (m_type == FieldType::Float || m_type == FieldType::Integer))
        return vargo::FormatFloat(m_format, asFloat());
    if (!m_format.isEmpty() && (m_type == FieldType::Date || m_type == FieldType::DateTime))
        return vargo::FormatDateTime(m_format, asDateTime());
    return asString();
}

void Field::setValue(const QVariant& v)
{
    DataSet& ds = *m_owner;
    if (ds.m_state != DataSet::State::Edit && ds.m_state != DataSet::State::Insert)
        ds.fail(QStringLiteral("Dataset not in edit or insert mode"));
    ds.m_editBuffer[static_cast<size_t>(m_index)] = v;
}

// ---------------------------------------------------------------- DataSet

DataSet::DataSet() = default;

DataSet::~DataSet()
{
    detach();
}

void DataSet::fail(const QString& message) const
{
    throw DatabaseError(m_objectName.isEmpty() ? message : m_objectName + QStringLiteral(": ") + message);
}

void DataSet::attachTo(Database* db)
{
    detach();
    m_database = db;
    if (db)
        db->attach(this);
}

void DataSet::detach()
{
    if (m_database)
        m_database->detach(this);
    m_database = nullptr;
}

void DataSet::close()
{
    m_state = State::Inactive;
    m_rows.clear();
    m_fields.clear();
    m_index.clear();
    m_editBuffer.clear();
    m_rec = -1;
    m_eof = m_bof = true;
    detach();
}

void DataSet::defineFields(std::vector<std::unique_ptr<Field>> fields)
{
    m_fields = std::move(fields);
    m_index.clear();
    for (int i = fieldCount() - 1; i >= 0; --i) // first of duplicate names wins
        m_index.insert(m_fields[static_cast<size_t>(i)]->fieldName().toUpper(), i);
}

std::unique_ptr<Field> DataSet::makeField(int index, const QString& name, FieldType type, int size)
{
    return std::unique_ptr<Field>(new Field(this, index, name, type, size));
}

void DataSet::setActive(bool active)
{
    m_state = active ? State::Browse : State::Inactive;
}

void DataSet::clearRows()
{
    m_rows.clear();
    m_rec = -1;
    m_eof = m_bof = true;
}

void DataSet::resetCursor()
{
    m_bof = true;
    m_rec = ensureRow(0) ? 0 : -1;
    m_eof = m_rec < 0;
}

bool DataSet::ensureRow(int index)
{
    while (index >= static_cast<int>(m_rows.size())) {
        if (!fetchRow())
            return false;
    }
    return index >= 0;
}

void DataSet::fetchAll()
{
    while (fetchRow()) {
    }
}

void DataSet::requireBrowse(const char* op) const
{
    if (m_state == State::Inactive)
        fail(QStringLiteral("Cannot perform %1 on a closed dataset").arg(QLatin1String(op)));
}

void DataSet::first()
{
    requireBrowse("First");
    if (m_state != State::Browse)
        post();
    resetCursor();
}

void DataSet::next()
{
    requireBrowse("Next");
    if (m_state != State::Browse)
        post();
    m_bof = false;
    if (ensureRow(m_rec + 1))
        ++m_rec;
    else
        m_eof = true;
}

void DataSet::prior()
{
    requireBrowse("Prior");
    if (m_state != State::Browse)
        post();
    m_eof = false;
    if (m_rec > 0)
        --m_rec;
    else
        m_bof = true;
    if (m_rows.empty())
        m_eof = true;
}

void DataSet::last()
{
    requireBrowse("Last");
    if (m_state != State::Browse)
        post();
    fetchAll();
    m_rec = static_cast<int>(m_rows.size()) - 1;
    m_eof = true;
    m_bof = m_rows.empty();
}

void DataSet::setRecNo(int n)
{
    requireBrowse("RecNo");
    if (n < 1)
        n = 1;
    ensureRow(n - 1);
    if (m_rows.empty()) {
        m_rec = -1;
        m_eof = m_bof = true;
        return;
    }
    m_rec = std::min(n, static_cast<int>(m_rows.size())) - 1;
    m_eof = m_bof = false;
}

bool DataSet::isEmpty() const
{
    return m_rows.empty() && !const_cast<DataSet*>(this)->ensureRow(0);
}

int DataSet::recordCount()
{
    if (m_state == State::Inactive)
        return 0;
    fetchAll();
    return static_cast<int>(m_rows.size());
}

Field& DataSet::field(int index)
{
    if (index < 0 || index >= fieldCount())
        fail(QStringLiteral("Field index out of range: %1").arg(index));
    return *m_fields[static_cast<size_t>(index)];
}

Field* DataSet::findField(const QString& name)
{
    const auto it = m_index.constFind(name.toUpper());
    return it == m_index.cend() ? nullptr : m_fields[static_cast<size_t>(*it)].get();
}

Field& DataSet::fieldByName(const QString& name)
{
    Field* f = findField(name);
    if (!f)
        fail(QStringLiteral("Field '%1' not found").arg(name));
    return *f;
}

QStringList DataSet::fieldNames() const
{
    QStringList names;
    for (const auto& f : m_fields)
        names << f->fieldName();
    return names;
}

QVariant DataSet::valueAt(int fieldIndex) const
{
    if (fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    if (m_state == State::Edit || m_state == State::Insert)
        return m_editBuffer[static_cast<size_t>(fieldIndex)];
    if (!hasRow())
        return {};
    const auto& row = m_rows[static_cast<size_t>(m_rec)];
    return fieldIndex < static_cast<int>(row.size()) ? row[static_cast<size_t>(fieldIndex)] : QVariant();
}

void DataSet::edit()
{
    requireBrowse("Edit");
    if (!isEditable())
        fail(QStringLiteral("Cannot modify a read-only dataset"));
    if (m_state != State::Browse)
        return;
    if (!hasRow()) {
        append();
        return;
    }
    m_editBuffer = m_rows[static_cast<size_t>(m_rec)];
    m_editBuffer.resize(m_fields.size());
    m_state = State::Edit;
}

void DataSet::append()
{
    requireBrowse("Append");
    if (!isEditable())
        fail(QStringLiteral("Cannot modify a read-only dataset"));
    if (m_state != State::Browse)
        post();
    fetchAll();
    m_editBuffer.assign(m_fields.size(), QVariant());
    m_state = State::Insert;
}

void DataSet::post()
{
    if (m_state == State::Edit) {
        m_rows[static_cast<size_t>(m_rec)] = std::move(m_editBuffer);
    } else if (m_state == State::Insert) {
        m_rows.push_back(std::move(m_editBuffer));
        m_rec = static_cast<int>(m_rows.size()) - 1;
    } else {
        return;
    }
    m_editBuffer.clear();
    m_state = State::Browse;
    m_eof = m_bof = false;
}

void DataSet::cancel()
{
    if (m_state == State::Edit || m_state == State::Insert) {
        m_editBuffer.clear();
        m_state = State::Browse;
    }
}

void DataSet::deleteRecord()
{
    requireBrowse("Delete");
    if (!isEditable())
        fail(QStringLiteral("Cannot modify a read-only dataset"));
    cancel();
    if (!hasRow())
        fail(QStringLiteral("Cannot perform this operation on an empty dataset"));
    m_rows.erase(m_rows.begin() + m_rec);
    if (m_rec >= static_cast<int>(m_rows.size()))
        m_rec = static_cast<int>(m_rows.size()) - 1;
    if (m_rows.empty() && !ensureRow(0)) {
        m_rec = -1;
        m_eof = m_bof = true;
    } else if (m_rec < 0) {
        m_rec = 0;
    }
}

bool DataSet::locate(const QStringList& fields, const QVariantList& values, bool caseInsensitive)
{
    requireBrowse("Locate");
    if (m_state != State::Browse)
        post();
    if (fields.size() != values.size())
        fail(QStringLiteral("Locate: %1 fields but %2 values").arg(fields.size()).arg(values.size()));
    std::vector<int> idx;
    for (const QString& f : fields)
        idx.push_back(fieldByName(f).index());
    fetchAll();
    for (size_t r = 0; r < m_rows.size(); ++r) {
        bool match = true;
        for (size_t k = 0; k < idx.size() && match; ++k) {
            const QVariant& cell = m_rows[r][static_cast<size_t>(idx[k])];
            const QVariant& want = values[static_cast<qsizetype>(k)];
            if (cell.isNull() || want.isNull()) {
                match = cell.isNull() && want.isNull();
            } else if (cell.typeId() == QMetaType::QString || want.typeId() == QMetaType::QString) {
                match = cell.toString().compare(want.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive)
                    == 0;
            } else {
                match = cell.toDouble() == want.toDouble();
            }
        }
        if (match) {
            m_rec = static_cast<int>(r);
            m_eof = m_bof = false;
            return true;
        }
    }
    return false;
}

} // namespace vargo::db
