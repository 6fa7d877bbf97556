#include "rowfile_p.h"

#include "vargo/db/types.h"

#include <QDir>
#include <algorithm>
#include <cstring>
#include <limits>

namespace vargo::db::detail {

namespace {

constexpr size_t kPendingBytes = 1 << 20; // written to the file in pieces of about this size
constexpr size_t kReadAhead = 256 * 1024; // read at once when walking forward

} // namespace

void RowFile::fail(const QString& what) const
{
    throw DatabaseError(QStringLiteral("cannot keep rows in a temporary file in '%1': %2")
                            .arg(QDir::toNativeSeparators(QDir::tempPath()), what));
}

bool RowFile::open()
{
    auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("vargo-rows-XXXXXX")));
    if (!file->open())
        return false;
    // Once open the file needs no name: removed now, it goes with its last
    // handle, however the process ends.
    const QString name = file->fileName();
    if (!name.isEmpty() && QFile::exists(name))
        QFile::remove(name);
    file->setAutoRemove(false);
    m_file = std::move(file);
    return true;
}

void RowFile::write(std::string_view record)
{
    if (record.size() > std::numeric_limits<std::uint32_t>::max())
        fail(QStringLiteral("a row is larger than 4 GB"));
    m_offsets.push_back(m_flushed + static_cast<qint64>(m_pending.size()));
    m_sizes.push_back(static_cast<std::uint32_t>(record.size()));
    m_pending.append(record);
    if (m_pending.size() >= kPendingBytes)
        flush();
}

void RowFile::append(std::string_view record)
{
    write(record);
}

void RowFile::replace(int index, std::string_view record)
{
    write(record);
    const auto i = static_cast<size_t>(index);
    m_offsets[i] = m_offsets.back();
    m_sizes[i] = m_sizes.back();
    m_offsets.pop_back();
    m_sizes.pop_back();
    m_last = -2;
}

void RowFile::erase(int index)
{
    m_offsets.erase(m_offsets.begin() + index);
    m_sizes.erase(m_sizes.begin() + index);
    m_last = -2;
}

void RowFile::flush()
{
    if (m_pending.empty())
        return;
    const auto size = static_cast<qint64>(m_pending.size());
    if (!m_file->seek(m_flushed) || m_file->write(m_pending.data(), size) != size || !m_file->flush())
        fail(m_file->errorString());
    m_flushed += size;
    m_pending.clear();
}

std::string_view RowFile::record(int index)
{
    const auto i = static_cast<size_t>(index);
    const qint64 at = m_offsets[i];
    const size_t size = m_sizes[i];
    if (at >= m_flushed) // not written yet
        return {m_pending.data() + (at - m_flushed), size};
    const bool forward = index == m_last + 1;
    m_last = index;
    if (m_windowStart >= 0 && at >= m_windowStart
        && at + static_cast<qint64>(size) <= m_windowStart + static_cast<qint64>(m_windowSize))
        return {m_window.data() + (at - m_windowStart), size};
    // Walking forward, the rows that follow are most likely next; a row
    // asked for out of order is read alone.
    size_t want = forward ? std::max(size, kReadAhead) : size;
    want = std::min<size_t>(want, static_cast<size_t>(m_flushed - at));
    if (m_window.size() < want)
        m_window.resize(want);
    m_windowStart = -1;
    if (!m_file->seek(at) || m_file->read(m_window.data(), static_cast<qint64>(want)) != static_cast<qint64>(want))
        fail(m_file->errorString());
    m_windowStart = at;
    m_windowSize = want;
    return {m_window.data(), size};
}

} // namespace vargo::db::detail
