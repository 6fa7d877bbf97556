#include "vargo/db/dataset.h"
#include "vargo/db/database.h"
#include "vargo/db/engine.h"

#include "vargo/format/datetime.h"
#include "vargo/format/numbers.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace vargo::db {

// ---------------------------------------------------------------- rows

// One stored value: numbers as they are, fetched text and bytes in the row
// store's arena, anything else (values set while editing) as a QVariant.
struct DataSet::Cell {
    enum Kind : std::uint8_t { Null, Integer, Float, Text, Blob, Variant };
    Kind kind = Null;
    std::uint32_t length = 0;
    union {
        qint64 i = 0;
        double d;
        const char* bytes;
        size_t variant;
    };

    std::string_view view() const { return {bytes, length}; }
    QString text() const { return QString::fromUtf8(bytes, static_cast<qsizetype>(length)); }
};

// Rows of a dataset, column after column in one array of cells; text and
// bytes in chunks that never move.
class DataSet::Rows {
public:
    explicit Rows(int columns) : m_columns(std::max(columns, 0)) { }

    int count() const { return m_count; }
    int columns() const { return m_columns; }
    const Cell& at(int row, int column) const
    {
        return m_cells[static_cast<size_t>(row) * static_cast<size_t>(m_columns) + static_cast<size_t>(column)];
    }

    void append(const RowBuffer& r)
    {
        const size_t base = m_cells.size();
        m_cells.resize(base + static_cast<size_t>(m_columns));
        const int n = std::min(r.size(), m_columns);
        for (int c = 0; c < n; ++c) {
            Cell& cell = m_cells[base + static_cast<size_t>(c)];
            switch (r.type(c)) {
            case CellType::Null:
                break;
            case CellType::Integer:
                cell.kind = Cell::Integer;
                cell.i = r.integer(c);
                break;
            case CellType::Float:
            case CellType::DateTime: // dates are their day numbers
                cell.kind = Cell::Float;
                cell.d = r.number(c);
                break;
            case CellType::Text:
            case CellType::Blob: {
                const std::string_view b = r.bytes(c);
                cell.kind = r.type(c) == CellType::Text ? Cell::Text : Cell::Blob;
                cell.length = static_cast<std::uint32_t>(b.size());
                cell.bytes = store(b);
                break;
            }
            }
        }
        ++m_count;
    }

    void append(const std::vector<QVariant>& values)
    {
        m_cells.resize(m_cells.size() + static_cast<size_t>(m_columns));
        ++m_count;
        set(m_count - 1, values);
    }

    void set(int row, const std::vector<QVariant>& values)
    {
        for (int c = 0; c < m_columns; ++c) {
            Cell& cell = m_cells[static_cast<size_t>(row) * static_cast<size_t>(m_columns) + static_cast<size_t>(c)];
            // A value edited again takes the place the last one had.
            const size_t slot = cell.kind == Cell::Variant ? cell.variant : m_variants.size();
            cell = Cell{};
            const QVariant& v = static_cast<size_t>(c) < values.size() ? values[static_cast<size_t>(c)] : QVariant();
            if (!v.isValid())
                continue;
            if (v.typeId() == QMetaType::LongLong) {
                cell.kind = Cell::Integer;
                cell.i = v.toLongLong();
            } else if (v.typeId() == QMetaType::Double) {
                cell.kind = Cell::Float;
                cell.d = v.toDouble();
            } else {
                // Set while editing: kept as it was given.
                cell.kind = Cell::Variant;
                cell.variant = slot;
                if (slot == m_variants.size())
                    m_variants.push_back(v);
                else
                    m_variants[slot] = v;
            }
        }
    }

    std::vector<QVariant> values(int row) const
    {
        std::vector<QVariant> v;
        v.reserve(static_cast<size_t>(m_columns));
        for (int c = 0; c < m_columns; ++c)
            v.push_back(value(at(row, c)));
        return v;
    }

    QVariant value(const Cell& cell) const
    {
        switch (cell.kind) {
        case Cell::Null:
            return {};
        case Cell::Integer:
            return QVariant(cell.i);
        case Cell::Float:
            return QVariant(cell.d);
        case Cell::Text:
            return QVariant(cell.text());
        case Cell::Blob:
            return QVariant(QByteArray(cell.bytes, static_cast<qsizetype>(cell.length)));
        case Cell::Variant:
            return m_variants[cell.variant];
        }
        return {};
    }

    void erase(int row)
    {
        const auto first = m_cells.begin() + static_cast<std::ptrdiff_t>(row) * m_columns;
        m_cells.erase(first, first + m_columns);
        --m_count;
    }

private:
    const char* store(std::string_view b)
    {
        if (b.empty())
            return "";
        if (b.size() > kChunk / 4) {
            m_large.emplace_back(new char[b.size()]);
            std::memcpy(m_large.back().get(), b.data(), b.size());
            return m_large.back().get();
        }
        if (b.size() > m_free) {
            m_chunks.emplace_back(new char[kChunk]);
            m_free = kChunk;
        }
        char* p = m_chunks.back().get() + (kChunk - m_free);
        std::memcpy(p, b.data(), b.size());
        m_free -= b.size();
        return p;
    }

    static constexpr size_t kChunk = 256 * 1024;
    int m_columns;
    int m_count = 0;
    std::vector<Cell> m_cells;
    std::vector<std::unique_ptr<char[]>> m_chunks;
    std::vector<std::unique_ptr<char[]>> m_large; // one value each
    size_t m_free = 0; // bytes left in the last chunk
    std::vector<QVariant> m_variants;
};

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
    if (const DataSet::Cell* c = m_owner->cellAt(m_index))
        return c->kind == DataSet::Cell::Null;
    return value().isNull();
}

// The readings below go straight from the stored number or text where there
// is one, and through the QVariant otherwise (a row being edited, bytes,
// values set while editing); both give the same result.

QString Field::asString() const
{
    using Cell = DataSet::Cell;
    if (const Cell* c = m_owner->cellAt(m_index)) {
        switch (c->kind) {
        case Cell::Null:
            return {};
        case Cell::Text:
            return c->text();
        case Cell::Integer:
        case Cell::Float: {
            const double d = c->kind == Cell::Integer ? static_cast<double>(c->i) : c->d;
            if (m_type == FieldType::Date || m_type == FieldType::DateTime)
                return vargo::DateTimeToStr(d);
            if (m_type == FieldType::Float)
                return vargo::FloatToStr(d);
            if (c->kind == Cell::Integer)
                return QString::number(c->i);
            if (m_type == FieldType::Integer || d == std::trunc(d))
                return QString::number(static_cast<qint64>(d));
            return vargo::FloatToStr(d);
        }
        default:
            break;
        }
    }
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

namespace {

double textToFloat(const QString& s)
{
    double d = 0;
    if (!vargo::TryStrToFloat(s, d))
        throw DatabaseError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return d;
}

} // namespace

double Field::asFloat() const
{
    using Cell = DataSet::Cell;
    if (const Cell* c = m_owner->cellAt(m_index)) {
        switch (c->kind) {
        case Cell::Null:
            return 0.0;
        case Cell::Integer:
            return static_cast<double>(c->i);
        case Cell::Float:
            return c->d;
        case Cell::Text:
            return textToFloat(c->text());
        default:
            break;
        }
    }
    const QVariant v = value();
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString)
        return textToFloat(v.toString());
    if (v.typeId() == QMetaType::QByteArray)
        throw DatabaseError(QStringLiteral("Field '%1' cannot be read as a number").arg(m_name));
    return v.toDouble();
}

qint64 Field::asInteger() const
{
    using Cell = DataSet::Cell;
    if (const Cell* c = m_owner->cellAt(m_index)) {
        if (c->kind == Cell::Null)
            return 0;
        if (c->kind == Cell::Integer)
            return c->i;
    } else {
        const QVariant v = value();
        if (v.isNull())
            return 0;
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            return v.toLongLong();
    }
    const double d = asFloat();
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        throw DatabaseError(QStringLiteral("Field '%1': value out of integer range").arg(m_name));
    return std::llround(d);
}

namespace {

DateTime textToDateTime(const QString& s)
{
    for (const char* fmt : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(fmt));
        if (dt.isValid())
            return toDateTime(dt);
    }
    throw DatabaseError(QStringLiteral("'%1' is not a valid date and time").arg(s));
}

} // namespace

DateTime Field::asDateTime() const
{
    using Cell = DataSet::Cell;
    if (const Cell* c = m_owner->cellAt(m_index)) {
        switch (c->kind) {
        case Cell::Null:
            return 0.0;
        case Cell::Integer:
            return static_cast<double>(c->i);
        case Cell::Float:
            return c->d;
        case Cell::Text:
            return textToDateTime(c->text());
        default:
            break;
        }
    }
    const QVariant v = value();
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString)
        return textToDateTime(v.toString());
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

DataSet::DataSet() : m_rows(std::make_unique<Rows>(0))
{
}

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
    m_rows = std::make_unique<Rows>(0);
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

void DataSet::appendRow(const RowBuffer& row)
{
    m_rows->append(row);
}

int DataSet::rowCount() const
{
    return m_rows->count();
}

const DataSet::Cell* DataSet::cellAt(int fieldIndex) const
{
    static const Cell none;
    if (fieldIndex < 0 || fieldIndex >= fieldCount() || m_state == State::Edit || m_state == State::Insert)
        return nullptr;
    if (!hasRow() || fieldIndex >= m_rows->columns())
        return &none;
    const Cell& c = m_rows->at(m_rec, fieldIndex);
    return c.kind == Cell::Blob || c.kind == Cell::Variant ? nullptr : &c;
}

void DataSet::clearRows()
{
    m_rows = std::make_unique<Rows>(fieldCount());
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
    while (index >= rowCount()) {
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
    if (rowCount() == 0)
        m_eof = true;
}

void DataSet::last()
{
    requireBrowse("Last");
    if (m_state != State::Browse)
        post();
    fetchAll();
    m_rec = rowCount() - 1;
    m_eof = true;
    m_bof = rowCount() == 0;
}

void DataSet::setRecNo(int n)
{
    requireBrowse("RecNo");
    if (n < 1)
        n = 1;
    ensureRow(n - 1);
    if (rowCount() == 0) {
        m_rec = -1;
        m_eof = m_bof = true;
        return;
    }
    m_rec = std::min(n, rowCount()) - 1;
    m_eof = m_bof = false;
}

bool DataSet::isEmpty() const
{
    return rowCount() == 0 && !const_cast<DataSet*>(this)->ensureRow(0);
}

int DataSet::recordCount()
{
    if (m_state == State::Inactive)
        return 0;
    fetchAll();
    return rowCount();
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
    return fieldIndex < m_rows->columns() ? m_rows->value(m_rows->at(m_rec, fieldIndex)) : QVariant();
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
    m_editBuffer = m_rows->values(m_rec);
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
        m_rows->set(m_rec, m_editBuffer);
    } else if (m_state == State::Insert) {
        m_rows->append(m_editBuffer);
        m_rec = rowCount() - 1;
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
    m_rows->erase(m_rec);
    if (m_rec >= rowCount())
        m_rec = rowCount() - 1;
    if (rowCount() == 0 && !ensureRow(0)) {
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
    for (int r = 0; r < rowCount(); ++r) {
        bool match = true;
        for (size_t k = 0; k < idx.size() && match; ++k) {
            const QVariant cell = m_rows->value(m_rows->at(r, idx[k]));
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
            m_rec = r;
            m_eof = m_bof = false;
            return true;
        }
    }
    return false;
}

} // namespace vargo::db
