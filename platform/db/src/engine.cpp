/*
 * Holds one result row as typed cells, with the bytes of texts and blobs packed into one buffer
 * the cells point into by offset. reset() must come before the setters, which index the cells
 * unchecked; toVariant() reads a cell back by its type.
 */
#include "vargo/db/engine.h"

#include <limits>

namespace vargo::db {

void RowBuffer::reset(int columns)
{
    m_cells.assign(static_cast<size_t>(columns), Cell{});
    m_bytes.clear();
}

void RowBuffer::setInteger(int c, qint64 v)
{
    Cell& cell = m_cells[static_cast<size_t>(c)];
    cell.type = CellType::Integer;
    cell.i = v;
}

void RowBuffer::setFloat(int c, double v)
{
    Cell& cell = m_cells[static_cast<size_t>(c)];
    cell.type = CellType::Float;
    cell.d = v;
}

void RowBuffer::setDateTime(int c, double v)
{
    Cell& cell = m_cells[static_cast<size_t>(c)];
    cell.type = CellType::DateTime;
    cell.d = v;
}

void RowBuffer::setBytes(int c, CellType type, std::string_view bytes)
{
    // Offsets and lengths are 32-bit; checking before the cell changes leaves the row intact on a
    // throw.
    if (m_bytes.size() + bytes.size() > std::numeric_limits<std::uint32_t>::max())
        throw DatabaseError(QStringLiteral("A row of the result is larger than 4 GB"));
    Cell& cell = m_cells[static_cast<size_t>(c)];
    cell.type = type;
    // An offset survives the buffer moving as it grows: after "abc", "de" gets offset 3, length 2.
    cell.offset = static_cast<std::uint32_t>(m_bytes.size());
    cell.length = static_cast<std::uint32_t>(bytes.size());
    m_bytes.append(bytes);
}

QVariant RowBuffer::toVariant(int c) const
{
    switch (type(c)) {
    case CellType::Null:
        return {};
    case CellType::Integer:
        return QVariant(integer(c));
    case CellType::Float:
    case CellType::DateTime:
        // A date leaves as a plain double, told from a float only by type(c).
        return QVariant(number(c));
    case CellType::Text: {
        const std::string_view b = bytes(c);
        return QVariant(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())));
    }
    case CellType::Blob: {
        const std::string_view b = bytes(c);
        // Copies the bytes, zeros included, so the value outlives the next reset().
        return QVariant(QByteArray(b.data(), static_cast<qsizetype>(b.size())));
    }
    }
    return {};
}

} // namespace vargo::db
