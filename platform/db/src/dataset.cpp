/*
 * Stores the rows of a dataset compactly and serves them as typed field values under a moving
 * cursor. Rows come in through fetchRow() as the cursor needs them, while last(), recordCount(),
 * append() and locate() read to the end. Field readings ask cellAt() for the stored number or text
 * and fall back on valueAt() and its QVariant. Changes gather in m_editBuffer until post() writes
 * them to the row store or cancel() drops them; moving the cursor posts them first. close()
 * destroys rows and fields together, so a Field must not be used after it.
 */
#include "vargo/db/dataset.h"
#include "vargo/db/database.h"
#include "vargo/db/engine.h"

#include "rowfile_p.h"

#include "vargo/format/datetime.h"
#include "vargo/format/numbers.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

namespace vargo::db {

// ---------------------------------------------------------------- rows

// One stored value as the readings see it: numbers as they are, fetched text
// and bytes where the row store keeps them, anything else (values set while
// editing) as a QVariant.
struct DataSet::Cell {
    enum Kind : std::uint8_t { Null, Integer, Float, Text, Blob, Variant };
    Kind kind = Null;
    // Meaningful for Text and Blob only; the bytes carry no terminator, so they must be read with
    // this length.
    std::uint32_t length = 0;
    union {
        qint64 i = 0;
        double d;
        const char* bytes;
        // An index into the store's m_variants, not a pointer, so it stays good when that vector
        // grows.
        size_t variant;
    };

    QString text() const { return QString::fromUtf8(bytes, static_cast<qsizetype>(length)); }
};

// Rows of a dataset in blocks of a fixed number of rows: a kind byte and an
// 8-byte value per cell (a number, or where text or bytes are: a length
// followed by the bytes, in chunks that never move). About 9 bytes a cell
// plus the text itself, and no block is ever copied to grow.
//
// Past the memory limit the rows that follow go to a temporary file, each as
// one record: the kinds, the values (where text or bytes are: their place in
// the record) and the texts. The rows in memory are always the first ones;
// a row of the file is read back when it is asked for.
class DataSet::Rows {
public:
    Rows(int columns, qint64 memoryLimit, const DataSet* owner)
        : m_columns(static_cast<size_t>(std::max(columns, 0))), m_limit(memoryLimit), m_owner(owner)
    {
    }

    int count() const { return m_count; }
    int columns() const { return static_cast<int>(m_columns); }
    int spilled() const { return m_file ? m_file->count() : 0; }
    void setMemoryLimit(qint64 bytes) { m_limit = bytes; }

    // The row number runs over memory and file together and is not checked here: callers must pass
    // a row below count() and a column below columns().
    Cell at(int row, int column) const
    {
        if (row >= m_memCount)
            return spilledAt(row, column);
        const size_t k = slot(row, column);
        const Block& b = m_blocks[static_cast<size_t>(row) / kBlockRows];
        Cell c;
        c.kind = static_cast<Cell::Kind>(b.kinds[k]);
        switch (c.kind) {
        case Cell::Text:
        case Cell::Blob:
            // Values are packed into the chunks without alignment, so the length is copied out
            // rather than read through a pointer.
            std::memcpy(&c.length, b.values[k].bytes, sizeof c.length);
            c.bytes = b.values[k].bytes + sizeof c.length;
            break;
        case Cell::Integer:
            c.i = b.values[k].i;
            break;
        case Cell::Float:
            c.d = b.values[k].d;
            break;
        case Cell::Variant:
            c.variant = b.values[k].variant;
            break;
        case Cell::Null:
            break;
        }
        return c;
    }

    void append(const RowBuffer& r)
    {
        if (toFile()) {
            // Cell::Null is 0, so a zero-filled header is already a row of nulls and the loop
            // writes only the cells that hold something.
            m_record.assign(headerSize(), '\0');
            const int n = std::min(r.size(), columns());
            for (int c = 0; c < n; ++c) {
                switch (r.type(c)) {
                case CellType::Null:
                    break;
                case CellType::Integer:
                    putCell(c, Cell::Integer, r.integer(c));
                    break;
                case CellType::Float:
                case CellType::DateTime:
                    putCell(c, Cell::Float, r.number(c));
                    break;
                case CellType::Text:
                case CellType::Blob:
                    putBytes(c, r.type(c) == CellType::Text ? Cell::Text : Cell::Blob, r.bytes(c));
                    break;
                }
            }
            appendRecord();
            return;
        }
        const int row = grow();
        Block& b = m_blocks.back();
        // Cells beyond the store's columns are ignored, and columns the fetched row lacks keep the
        // null that grow() gave them.
        const int n = std::min(r.size(), columns());
        for (int c = 0; c < n; ++c) {
            const size_t k = slot(row, c);
            switch (r.type(c)) {
            case CellType::Null:
                break;
            case CellType::Integer:
                b.kinds[k] = Cell::Integer;
                b.values[k].i = r.integer(c);
                break;
            case CellType::Float:
            case CellType::DateTime: // dates are their day numbers
                b.kinds[k] = Cell::Float;
                b.values[k].d = r.number(c);
                break;
            case CellType::Text:
            case CellType::Blob:
                b.kinds[k] = r.type(c) == CellType::Text ? Cell::Text : Cell::Blob;
                b.values[k].bytes = store(r.bytes(c));
                break;
            }
        }
    }

    void append(const std::vector<QVariant>& values)
    {
        if (toFile()) {
            m_record.assign(headerSize(), '\0');
            putValues(values, {});
            appendRecord();
            return;
        }
        set(grow(), values);
    }

    void set(int row, const std::vector<QVariant>& values)
    {
        // A row in the file is rebuilt as a whole record. The places of its old variants are
        // collected first, while the old record can still be read.
        if (row >= m_memCount) {
            // A value edited again takes the place the last one had.
            std::vector<size_t> places(m_columns, kNoPlace);
            for (int c = 0; c < columns(); ++c) {
                const Cell old = at(row, c);
                if (old.kind == Cell::Variant)
                    places[static_cast<size_t>(c)] = old.variant;
            }
            m_record.assign(headerSize(), '\0');
            putValues(values, places);
            guard([&] { m_file->replace(row - m_memCount, m_record); });
            return;
        }
        Block& b = m_blocks[static_cast<size_t>(row) / kBlockRows];
        for (int c = 0; c < columns(); ++c) {
            // The place has to be read before the cell is nulled below. For a cell that had none
            // it is the size of m_variants, which makes keepVariant() add an entry.
            const size_t k = slot(row, c);
            // A value edited again takes the place the last one had.
            const size_t place = b.kinds[k] == Cell::Variant ? b.values[k].variant : m_variants.size();
            b.kinds[k] = Cell::Null;
            b.values[k].i = 0;
            const QVariant& v = static_cast<size_t>(c) < values.size() ? values[static_cast<size_t>(c)] : QVariant();
            if (!v.isValid())
                continue;
            // Just qint64 and double have a native form here. Since values() hands out text as
            // QString, posting an edited row turns its fetched text cells into Variant cells.
            if (v.typeId() == QMetaType::LongLong) {
                b.kinds[k] = Cell::Integer;
                b.values[k].i = v.toLongLong();
            } else if (v.typeId() == QMetaType::Double) {
                b.kinds[k] = Cell::Float;
                b.values[k].d = v.toDouble();
            } else {
                // Set while editing: kept as it was given.
                b.kinds[k] = Cell::Variant;
                b.values[k].variant = keepVariant(place, v);
            }
        }
    }

    // Builds the copy that edit() works on; text and bytes are copied out, so changing it does not
    // touch the store.
    std::vector<QVariant> values(int row) const
    {
        std::vector<QVariant> v;
        v.reserve(m_columns);
        for (int c = 0; c < columns(); ++c)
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
        // Rows in the file sit at their number less m_memCount; with 1000 rows in memory, row 1003
        // is record 3.
        if (row >= m_memCount) {
            m_file->erase(row - m_memCount);
            --m_count;
            return;
        }
        // Later rows move down one place. Only kinds and 8-byte values are copied; the texts stay
        // where they are and the pointers to them move.
        for (int r = row; r + 1 < m_memCount; ++r) {
            Block& to = m_blocks[static_cast<size_t>(r) / kBlockRows];
            const Block& from = m_blocks[static_cast<size_t>(r + 1) / kBlockRows];
            for (int c = 0; c < columns(); ++c) {
                to.kinds[slot(r, c)] = from.kinds[slot(r + 1, c)];
                to.values[slot(r, c)] = from.values[slot(r + 1, c)];
            }
        }
        --m_count;
        // With 1000 rows in memory and 50 in the file, erasing row 10 moves rows 11 to 999 down,
        // and record 0 of the file fills place 999. m_memCount stays 1000, which keeps the rows in
        // memory the first ones.
        if (spilled() > 0) {
            // The first row of the file takes the last place in memory.
            const int last = m_memCount - 1;
            Block& b = m_blocks[static_cast<size_t>(last) / kBlockRows];
            for (int c = 0; c < columns(); ++c) {
                const Cell cell = at(m_memCount, c);
                const size_t k = slot(last, c);
                b.kinds[k] = cell.kind;
                switch (cell.kind) {
                case Cell::Text:
                case Cell::Blob:
                    // The text must be copied into a chunk, because the cell points into the
                    // file's record, which is about to be erased.
                    b.values[k].bytes = store({cell.bytes, cell.length});
                    break;
                case Cell::Float:
                    b.values[k].d = cell.d;
                    break;
                case Cell::Variant:
                    // The index can be carried over as it is: rows in memory and in the file share
                    // m_variants.
                    b.values[k].variant = cell.variant;
                    break;
                default:
                    b.values[k].i = cell.i;
                    break;
                }
            }
            // Erased only after all its cells are copied, and erased rather than kept, or the row
            // would appear twice.
            m_file->erase(0);
            return;
        }
        --m_memCount;
        // Going from 513 rows to 512 empties the second block. It must go, because grow() adds a
        // block at each multiple of 512 and takes the last block as the one to fill.
        if (m_memCount % static_cast<int>(kBlockRows) == 0 && !m_blocks.empty())
            m_blocks.pop_back();
    }

private:
    union Value {
        qint64 i;
        double d;
        const char* bytes; // a length, then the bytes
        size_t variant;
    };
    // The record layout and putCell() rely on a value taking exactly 8 bytes.
    static_assert(sizeof(Value) == 8);
    struct Block {
        std::unique_ptr<std::uint8_t[]> kinds;
        std::unique_ptr<Value[]> values;
    };
    static constexpr size_t kBlockRows = 512;
    static constexpr size_t kChunk = 256 * 1024;

    // Cells lie row by row within a block. With 3 columns, row 513, column 2 is in block 1 at slot
    // 1 * 3 + 2 = 5.
    size_t slot(int row, int column) const
    {
        return (static_cast<size_t>(row) % kBlockRows) * m_columns + static_cast<size_t>(column);
    }

    // A new row of nulls at the end of the rows in memory; its index.
    int grow()
    {
        // A block is allocated whole and counted whole: with 10 columns it adds 512 * 10 * 9 =
        // 46080 bytes to m_bytes, even for one row.
        if (static_cast<size_t>(m_memCount) % kBlockRows == 0) {
            const size_t cells = kBlockRows * m_columns;
            Block b{std::make_unique<std::uint8_t[]>(cells), std::make_unique<Value[]>(cells)};
            m_blocks.push_back(std::move(b));
            m_bytes += static_cast<qint64>(cells * (1 + sizeof(Value)));
        }
        const int row = m_memCount++;
        ++m_count;
        Block& b = m_blocks.back();
        for (int c = 0; c < columns(); ++c) {
            b.kinds[slot(row, c)] = Cell::Null;
            b.values[slot(row, c)].i = 0;
        }
        return row;
    }

    // Copies the bytes behind a 4-byte length and returns the address of that length, which at()
    // expects. The copy is needed because a RowBuffer is reused for the next row.
    const char* store(std::string_view bytes)
    {
        if (bytes.size() > std::numeric_limits<std::uint32_t>::max() - sizeof(std::uint32_t))
            throw DatabaseError(QStringLiteral("A value of the result is larger than 4 GB"));
        const auto length = static_cast<std::uint32_t>(bytes.size());
        const size_t need = sizeof length + bytes.size();
        char* p;
        // A value needing more than 64 KiB with its length gets its own allocation. The current
        // chunk is left as it is and goes on taking smaller values.
        if (need > kChunk / 4) {
            m_large.emplace_back(new char[need]);
            p = m_large.back().get();
            m_bytes += static_cast<qint64>(need);
        } else {
            // A value is not split: with 100 bytes free and 504 needed, a new chunk starts and the
            // 100 stay unused. m_free begins at 0 and a value needs at least 4 bytes, so a chunk
            // exists before back() is called.
            if (need > m_free) {
                m_chunks.emplace_back(new char[kChunk]);
                m_free = kChunk;
                m_bytes += static_cast<qint64>(kChunk);
            }
            p = m_chunks.back().get() + (kChunk - m_free);
            m_free -= need;
        }
        std::memcpy(p, &length, sizeof length);
        // An empty view may have a null data pointer, which memcpy must not be given even for zero
        // bytes.
        if (!bytes.empty())
            std::memcpy(p + sizeof length, bytes.data(), bytes.size());
        return p;
    }

    static constexpr size_t kNoPlace = std::numeric_limits<size_t>::max();

    // Where a value set while editing is kept: `place` when it had one.
    size_t keepVariant(size_t place, const QVariant& v)
    {
        // kNoPlace is larger than any index, so it falls through to a new entry. Reusing a place
        // keeps repeated edits of one cell from growing the vector.
        if (place < m_variants.size()) {
            m_variants[place] = v;
            return place;
        }
        m_variants.push_back(v);
        return m_variants.size() - 1;
    }

    // ---- the rows in the temporary file

    // Whether the next row goes to the file: once one has, every one after
    // it does; a file that cannot be made keeps them all in memory.
    bool toFile()
    {
        if (m_file)
            return true;
        // The limit is tested before a row is added, and memory is counted by whole blocks and
        // chunks, so m_bytes can end somewhat above it. m_noFile stops a failed open from being
        // tried again at every row.
        if (m_limit <= 0 || m_bytes < m_limit || m_noFile)
            return false;
        auto file = std::make_unique<detail::RowFile>();
        if (!file->open()) {
            m_noFile = true;
            return false;
        }
        // Set only once the file is open, since a non-null m_file sends every later row there.
        m_file = std::move(file);
        return true;
    }

    template <typename F> void guard(F&& f) const
    {
        try {
            f();
        } catch (const DatabaseError& e) {
            // Raised again through the owner so that the message starts with the dataset's object
            // name, where it has one.
            m_owner->fail(e.message());
        }
    }

    // A record: a kind byte per cell, the 8-byte values from the next
    // multiple of 8, then each text or bytes as a length and the bytes, its
    // value being where in the record it starts.
    size_t headerSize() const { return (m_columns + 7) / 8 * 8 + m_columns * sizeof(Value); }
    // With 10 columns the kinds take 10 bytes, rounded up to 16; the value of column 2 is then at
    // 16 + 2 * 8 = 32 and the whole header is 96 bytes.
    size_t valueAt(int column) const { return (m_columns + 7) / 8 * 8 + static_cast<size_t>(column) * sizeof(Value); }

    // Writes inside the header, so m_record must already have headerSize() bytes.
    template <typename T> void putCell(int column, Cell::Kind kind, T v)
    {
        static_assert(sizeof(T) == sizeof(Value));
        m_record[static_cast<size_t>(column)] = static_cast<char>(kind);
        std::memcpy(m_record.data() + valueAt(column), &v, sizeof v);
    }

    void putBytes(int column, Cell::Kind kind, std::string_view bytes)
    {
        if (bytes.size() > std::numeric_limits<std::uint32_t>::max() - sizeof(std::uint32_t))
            throw DatabaseError(QStringLiteral("A value of the result is larger than 4 GB"));
        // The size before appending is where the text will start. For one column holding "abc" the
        // header is 16 bytes, the value is 16, and the record grows to 16 + 4 + 3 = 23.
        putCell(column, kind, static_cast<qint64>(m_record.size()));
        const auto length = static_cast<std::uint32_t>(bytes.size());
        m_record.append(reinterpret_cast<const char*>(&length), sizeof length);
        m_record.append(bytes);
    }

    // Values set while editing, as set() keeps them in memory; `places` the
    // places their earlier values had, where there were any.
    void putValues(const std::vector<QVariant>& values, const std::vector<size_t>& places)
    {
        for (int c = 0; c < columns(); ++c) {
            const QVariant& v = static_cast<size_t>(c) < values.size() ? values[static_cast<size_t>(c)] : QVariant();
            if (!v.isValid())
                continue;
            if (v.typeId() == QMetaType::LongLong) {
                putCell(c, Cell::Integer, v.toLongLong());
            } else if (v.typeId() == QMetaType::Double) {
                putCell(c, Cell::Float, v.toDouble());
            } else {
                const size_t place = places.empty() ? kNoPlace : places[static_cast<size_t>(c)];
                putCell(c, Cell::Variant, static_cast<qint64>(keepVariant(place, v)));
            }
        }
    }

    void appendRecord()
    {
        guard([&] { m_file->append(m_record); });
        // Reached only when the record was written, because guard() throws on failure; the count
        // then still matches the rows held.
        ++m_count;
    }

    // Reads one cell of a record. Text and Blob cells point into the record that m_file handed
    // out, so they must be used or copied before the file is read again.
    Cell spilledAt(int row, int column) const
    {
        std::string_view r;
        guard([&] { r = m_file->record(row - m_memCount); });
        Cell c;
        c.kind = static_cast<Cell::Kind>(r[static_cast<size_t>(column)]);
        if (c.kind == Cell::Null)
            return c;
        qint64 v;
        std::memcpy(&v, r.data() + valueAt(column), sizeof v);
        switch (c.kind) {
        case Cell::Text:
        case Cell::Blob:
            // v is the offset that putBytes() stored, counted from the start of this record, so it
            // holds wherever the record lies.
            std::memcpy(&c.length, r.data() + v, sizeof c.length);
            c.bytes = r.data() + v + sizeof c.length;
            break;
        case Cell::Float:
            // The 8 bytes were written from a double, so they are copied back as bits; assigning v
            // would convert it as an integer.
            std::memcpy(&c.d, &v, sizeof v);
            break;
        case Cell::Variant:
            c.variant = static_cast<size_t>(v);
            break;
        default:
            c.i = v;
            break;
        }
        return c;
    }

    size_t m_columns;
    int m_count = 0; // rows in memory and in the file
    int m_memCount = 0; // the first rows, in memory
    std::vector<Block> m_blocks;
    std::vector<std::unique_ptr<char[]>> m_chunks;
    std::vector<std::unique_ptr<char[]>> m_large; // one value each
    size_t m_free = 0; // bytes left in the last chunk
    std::vector<QVariant> m_variants;
    qint64 m_bytes = 0; // memory the rows take
    qint64 m_limit; // past it rows go to the file; 0: no limit
    const DataSet* m_owner;
    bool m_noFile = false;
    mutable std::unique_ptr<detail::RowFile> m_file; // reading moves its window
    std::string m_record; // the record being written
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
    // No cell does not mean null: it means the value has to be read as a QVariant, as for bytes or
    // a row being edited.
    if (const auto c = m_owner->cellAt(m_index))
        return c->kind == DataSet::Cell::Null;
    return value().isNull();
}

// The readings below go straight from the stored number or text where there
// is one, and through the QVariant otherwise (a row being edited, bytes,
// values set while editing); both give the same result.

QString Field::asString() const
{
    using Cell = DataSet::Cell;
    if (const auto c = m_owner->cellAt(m_index)) {
        switch (c->kind) {
        case Cell::Null:
            return {};
        case Cell::Text:
            return c->text();
        case Cell::Integer:
        case Cell::Float: {
            const double d = c->kind == Cell::Integer ? static_cast<double>(c->i) : c->d;
            // The field type decides before the stored kind does, so a date stored as a whole
            // number still reads as a date.
            if (m_type == FieldType::Date || m_type == FieldType::DateTime)
                return vargo::DateTimeToStr(d);
            if (m_type == FieldType::Float)
                return vargo::FloatToStr(d);
            // Printed from the integer itself, because d may have lost digits above 2 to the power
            // 53.
            if (c->kind == Cell::Integer)
                return QString::number(c->i);
            // A number without a fraction prints as a whole one in a field that is neither Float
            // nor a date: 3.0 gives "3", while 2.5 in a String field goes on to FloatToStr.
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
        // A QString is left out although it could convert to a number, so text set in a date field
        // comes back as it was given.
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
    // Text that is no number raises an error instead of reading as 0, which could not be told from
    // a real zero.
    if (!vargo::TryStrToFloat(s, d))
        throw DatabaseError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return d;
}

} // namespace

double Field::asFloat() const
{
    using Cell = DataSet::Cell;
    if (const auto c = m_owner->cellAt(m_index)) {
        switch (c->kind) {
        // A null reads as 0, so a caller to whom the difference matters must ask isNull() as well.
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
    if (const auto c = m_owner->cellAt(m_index)) {
        if (c->kind == Cell::Null)
            return 0;
        // Stored integers are returned directly and keep all 64 bits; what is not an integer goes
        // through asFloat() below.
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
    // The largest qint64 is about 9.22e18, so this bound keeps llround() within range, and
    // infinities and NaN are refused with it.
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        throw DatabaseError(QStringLiteral("Field '%1': value out of integer range").arg(m_name));
    // Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::llround(d);
}

namespace {

DateTime textToDateTime(const QString& s)
{
    // The formats are tried in turn and the text has to fit one completely. With slashes the day
    // comes first, so "03/04/2024" is 3 April; a format without a time gives midnight.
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
    // Numbers are taken as day numbers without conversion: 1.5 is noon on 31 December 1899. Null
    // gives 0.0, which is also the number of 30 December 1899.
    if (const auto c = m_owner->cellAt(m_index)) {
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
    // Whatever is not bytes is given as the UTF-8 of its asString() text, so a number yields its
    // digits.
    return asString().toUtf8();
}

QString Field::displayText() const
{
    // Null is tested before the format, else a formatted field would show the 0 that asFloat()
    // gives for it.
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
    // Changes the buffer alone; the stored row keeps its old value until post(). edit() and
    // append() size the buffer to the field count, so the index fits.
    ds.m_editBuffer[static_cast<size_t>(m_index)] = v;
}

// ---------------------------------------------------------------- DataSet

DataSet::DataSet() : m_rows(std::make_unique<Rows>(0, m_rowMemoryLimit, this))
{
}

DataSet::~DataSet()
{
    detach();
}

// Does not return. Callers such as field() and fieldByName() depend on that, using the index or
// pointer right after the check.
void DataSet::fail(const QString& message) const
{
    throw DatabaseError(m_objectName.isEmpty() ? message : m_objectName + QStringLiteral(": ") + message);
}

void DataSet::attachTo(Database* db)
{
    // Leaves the former database first, so that a dataset is on the list of one database at a
    // time.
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
    m_rows = std::make_unique<Rows>(0, m_rowMemoryLimit, this);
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
    // The index refers to positions in m_fields, so it is rebuilt whenever the fields are
    // replaced.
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

void DataSet::setRowMemoryLimit(qint64 bytes)
{
    // A negative limit becomes 0, meaning no limit. The change counts from the next row on; rows
    // already in the file stay there.
    m_rowMemoryLimit = std::max<qint64>(bytes, 0);
    m_rows->setMemoryLimit(m_rowMemoryLimit);
}

int DataSet::spilledRowCount() const
{
    return m_rows->spilled();
}

int DataSet::rowCount() const
{
    return m_rows->count();
}

std::optional<DataSet::Cell> DataSet::cellAt(int fieldIndex) const
{
    // While a row is edited its values are in m_editBuffer, so the stored cell would be out of
    // date. An empty result sends the caller to valueAt().
    if (fieldIndex < 0 || fieldIndex >= fieldCount() || m_state == State::Edit || m_state == State::Insert)
        return std::nullopt;
    // No current row, or a column the store does not have, reads as a null cell rather than as no
    // cell.
    if (!hasRow() || fieldIndex >= m_rows->columns())
        return Cell{};
    const Cell c = m_rows->at(m_rec, fieldIndex);
    if (c.kind == Cell::Blob || c.kind == Cell::Variant)
        return std::nullopt;
    return c;
}

void DataSet::clearRows()
{
    // The store takes its column count from the fields, so they must be defined before this runs;
    // cells beyond that count are dropped on append.
    m_rows = std::make_unique<Rows>(fieldCount(), m_rowMemoryLimit, this);
    m_rec = -1;
    m_eof = m_bof = true;
}

void DataSet::resetCursor()
{
    m_bof = true;
    // Fetches the first row when none is held yet. On an empty result the cursor is -1 and both
    // ends are flagged.
    m_rec = ensureRow(0) ? 0 : -1;
    m_eof = m_rec < 0;
}

bool DataSet::ensureRow(int index)
{
    // With 3 rows held, index 5 takes three fetches, or fewer when the result ends and false is
    // returned. A negative index skips the loop and gives false.
    while (index >= rowCount()) {
        if (!fetchRow())
            return false;
    }
    return index >= 0;
}

void DataSet::fetchAll()
{
    // Several methods call this again after the end was reached, so fetchRow() has to keep
    // returning false then.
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
    // The states left here are Edit and Insert, so moving away stores pending changes instead of
    // losing them.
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
    // At the end the cursor stays on the last row and just m_eof is set, so a loop that reads,
    // calls next() and tests for the end sees each row once.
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
    // With no rows both flags stay set, whichever way the cursor is moved.
    if (rowCount() == 0)
        m_eof = true;
}

void DataSet::last()
{
    requireBrowse("Last");
    if (m_state != State::Browse)
        post();
    fetchAll();
    // On an empty result this gives -1, the value for no current row.
    m_rec = rowCount() - 1;
    m_eof = true;
    m_bof = rowCount() == 0;
}

void DataSet::setRecNo(int n)
{
    requireBrowse("RecNo");
    if (n < 1)
        n = 1;
    // The result is not tested because the number is clamped below: asking for record 25 of 10
    // lands on index 9. Record numbers start at 1, indexes at 0.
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
    // Asking may have to fetch the first row, which changes the store but not the cursor; hence
    // the cast in a const method.
    return rowCount() == 0 && !const_cast<DataSet*>(this)->ensureRow(0);
}

int DataSet::recordCount()
{
    if (m_state == State::Inactive)
        return 0;
    // The count is known only once every row is fetched, so on a large result this call reads all
    // of it.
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
    // defineFields() keys the names in upper case, so the same conversion here makes the search
    // ignore case.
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
    // Mirrors the test in cellAt(): during an edit both readings must come from the buffer.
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
    // A second call during an edit or insert keeps the changes made so far.
    if (m_state != State::Browse)
        return;
    // Without a current row there is nothing to copy, so the edit becomes an insert.
    if (!hasRow()) {
        append();
        return;
    }
    m_editBuffer = m_rows->values(m_rec);
    // Fields that the store has no column for get empty values, so setValue() can index the buffer
    // by any field.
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
    // The rest of the result is read first, so that the new row really lands behind it and no
    // fetched row follows later. m_rec stays put until post(), and cancel() thus returns to the
    // row the cursor was on.
    fetchAll();
    m_editBuffer.assign(m_fields.size(), QVariant());
    m_state = State::Insert;
}

void DataSet::post()
{
    // In any other state this does nothing, so it can be called without asking whether an edit is
    // open.
    if (m_state == State::Edit) {
        m_rows->set(m_rec, m_editBuffer);
    } else if (m_state == State::Insert) {
        m_rows->append(m_editBuffer);
        // The new row was added at the end, so the cursor moves to the last index.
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
    // Pending changes are dropped here, not posted as the cursor moves do.
    cancel();
    if (!hasRow())
        fail(QStringLiteral("Cannot perform this operation on an empty dataset"));
    m_rows->erase(m_rec);
    // The index stays the same, so the cursor is now on the row that followed. After the last held
    // row was deleted it steps back to the new last one.
    if (m_rec >= rowCount())
        m_rec = rowCount() - 1;
    // Deleting the only row held leaves m_rec at -1, yet the result may have more. If another row
    // can be fetched it becomes row 0 and the cursor goes there; otherwise the dataset is empty.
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
    // Names are resolved once before the scan, so an unknown field raises its error before any row
    // is compared.
    for (const QString& f : fields)
        idx.push_back(fieldByName(f).index());
    fetchAll();
    // Scans from the first row whatever the cursor's place, so the first match wins, and repeating
    // the call finds the same row.
    for (int r = 0; r < rowCount(); ++r) {
        bool match = true;
        for (size_t k = 0; k < idx.size() && match; ++k) {
            const QVariant cell = m_rows->value(m_rows->at(r, idx[k]));
            const QVariant& want = values[static_cast<qsizetype>(k)];
            if (cell.isNull() || want.isNull()) {
                // Null matches null and nothing else; an empty text or a zero does not count as
                // one.
                match = cell.isNull() && want.isNull();
            } else if (cell.typeId() == QMetaType::QString || want.typeId() == QMetaType::QString) {
                // One text side is enough for a text comparison, so a stored 12 matches "12". The
                // case option has an effect only here.
                match = cell.toString().compare(want.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive)
                    == 0;
            } else {
                // Numbers are compared as doubles, so an integer 3 matches 3.0, and dates match by
                // their day numbers.
                match = cell.toDouble() == want.toDouble();
            }
        }
        if (match) {
            m_rec = r;
            m_eof = m_bof = false;
            return true;
        }
    }
    // The cursor and its flags are left as they were when no row matches.
    return false;
}

} // namespace vargo::db
