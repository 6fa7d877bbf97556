#include "zip_writer_p.h"

#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <limits>
#include <new>
#include <stdexcept>

namespace vargo::forms::exporta::detail {

namespace {

constexpr size_t kOutChunk = 1 << 17;
constexpr uint32_t kMax32 = 0xFFFFFFFFu;
// Version needed to extract: 2.0 for deflate, 4.5 for the 64-bit forms.
constexpr uint16_t kVersionDeflate = 20;
constexpr uint16_t kVersionZip64 = 45;

} // namespace

Deflater::Deflater(int level, Sink sink) : m_sink(std::move(sink)), m_buf(kOutChunk)
{
    // -15: raw deflate with the largest window; memory level 8 is zlib's default.
    if (deflateInit2(&m_z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    m_crc = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
}

Deflater::~Deflater()
{
    deflateEnd(&m_z);
}

void Deflater::write(std::string_view data)
{
    if (data.empty())
        return;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    run(p, data.size(), Z_NO_FLUSH);
}

void Deflater::sync()
{
    run(nullptr, 0, Z_SYNC_FLUSH);
}

void Deflater::finish()
{
    run(nullptr, 0, Z_FINISH);
}

void Deflater::run(const unsigned char* data, size_t size, int flush)
{
    // zlib counts in uInt: feed very large inputs in slices.
    do {
        const size_t slice = std::min<size_t>(size, std::numeric_limits<uInt>::max());
        if (slice) // crc32_z() of a null buffer is the initial value, not a no-op
            m_crc = static_cast<uint32_t>(crc32_z(m_crc, data, slice));
        m_in += slice;
        m_z.next_in = const_cast<Bytef*>(data);
        m_z.avail_in = static_cast<uInt>(slice);
        data += slice;
        size -= slice;
        const int mode = size == 0 ? flush : Z_NO_FLUSH;
        int rc;
        do {
            m_z.next_out = m_buf.data();
            m_z.avail_out = static_cast<uInt>(m_buf.size());
            rc = deflate(&m_z, mode);
            if (rc == Z_STREAM_ERROR)
                throw std::logic_error("deflate stream used after its end");
            const size_t have = m_buf.size() - m_z.avail_out;
            if (have) {
                m_out += have;
                m_sink(m_buf.data(), have);
            }
            // Output space filled up: there may be more to come.
        } while (m_z.avail_out == 0 || (mode == Z_FINISH && rc != Z_STREAM_END));
    } while (size > 0);
}

DeflatedText deflateText(std::string_view text, int level, bool finalBlock)
{
    DeflatedText out;
    Deflater d(level, [&out](const unsigned char* p, size_t n) { out.data.append(reinterpret_cast<const char*>(p), n); });
    d.write(text);
    if (finalBlock)
        d.finish();
    else
        d.sync();
    out.crc = d.crc();
    out.size = d.bytesIn();
    return out;
}

ZipWriter::ZipWriter(QIODevice& out, std::function<void(const QString&)> fail) : m_out(out), m_fail(std::move(fail))
{
    // Every entry carries the time the archive was written (MS-DOS form:
    // local time, two-second steps, years from 1980).
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    if (t.tm_year < 80) {
        t = std::tm{};
        t.tm_mday = 1;
        t.tm_year = 80;
    }
    m_dosTime = static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
    m_dosDate = static_cast<uint16_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}

void ZipWriter::raw(const void* data, size_t size)
{
    if (size == 0)
        return;
    if (m_out.write(static_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        m_fail(m_out.errorString());
    m_offset += size;
}

void ZipWriter::put16(uint16_t v)
{
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    raw(b, 2);
}

void ZipWriter::put32(uint32_t v)
{
    put16(static_cast<uint16_t>(v));
    put16(static_cast<uint16_t>(v >> 16));
}

void ZipWriter::put64(uint64_t v)
{
    put32(static_cast<uint32_t>(v));
    put32(static_cast<uint32_t>(v >> 32));
}

void ZipWriter::addDeflated(const std::string& name, uint32_t crc, uint64_t size, uint64_t compressedSize,
                            const std::function<void()>& copy)
{
    const Entry e{name, crc, size, compressedSize, m_offset};
    const bool sizes64 = m_force64 || size >= kMax32 || compressedSize >= kMax32;
    put32(0x04034b50);
    put16(sizes64 ? kVersionZip64 : kVersionDeflate);
    put16(0); // flags: names are ASCII, sizes known up front
    put16(8); // deflate
    put16(m_dosTime);
    put16(m_dosDate);
    put32(crc);
    put32(sizes64 ? kMax32 : static_cast<uint32_t>(compressedSize));
    put32(sizes64 ? kMax32 : static_cast<uint32_t>(size));
    put16(static_cast<uint16_t>(name.size()));
    put16(sizes64 ? 20 : 0);
    raw(name.data(), name.size());
    if (sizes64) {
        put16(0x0001);
        put16(16);
        put64(size);
        put64(compressedSize);
    }
    const uint64_t start = m_offset;
    copy();
    if (m_offset - start != compressedSize)
        throw std::logic_error("zip entry " + name + ": compressed size differs from the bytes written");
    m_entries.push_back(e);
}

void ZipWriter::addText(const std::string& name, std::string_view text, int level)
{
    const DeflatedText d = deflateText(text, level);
    addDeflated(name, d.crc, d.size, d.data.size(), [&] { raw(d.data.data(), d.data.size()); });
}

void ZipWriter::finish()
{
    const uint64_t cdStart = m_offset;
    for (const Entry& e : m_entries) {
        const bool size64 = m_force64 || e.size >= kMax32 || e.compressedSize >= kMax32;
        const bool offset64 = m_force64 || e.offset >= kMax32;
        const uint16_t extra = static_cast<uint16_t>((size64 ? 16 : 0) + (offset64 ? 8 : 0));
        const uint16_t version = (size64 || offset64) ? kVersionZip64 : kVersionDeflate;
        put32(0x02014b50);
        put16(static_cast<uint16_t>((3 << 8) | version)); // made by: Unix
        put16(version);
        put16(0);
        put16(8);
        put16(m_dosTime);
        put16(m_dosDate);
        put32(e.crc);
        put32(size64 ? kMax32 : static_cast<uint32_t>(e.compressedSize));
        put32(size64 ? kMax32 : static_cast<uint32_t>(e.size));
        put16(static_cast<uint16_t>(e.name.size()));
        put16(extra ? static_cast<uint16_t>(extra + 4) : 0);
        put16(0); // comment
        put16(0); // disk
        put16(0); // internal attributes
        put32(0100644u << 16); // a regular file, rw-r--r--
        put32(offset64 ? kMax32 : static_cast<uint32_t>(e.offset));
        raw(e.name.data(), e.name.size());
        if (extra) {
            put16(0x0001);
            put16(extra);
            if (size64) {
                put64(e.size);
                put64(e.compressedSize);
            }
            if (offset64)
                put64(e.offset);
        }
    }
    const uint64_t cdSize = m_offset - cdStart;
    const uint64_t count = m_entries.size();
    const bool end64 = m_force64 || count >= 0xFFFF || cdSize >= kMax32 || cdStart >= kMax32;
    if (end64) {
        const uint64_t record = m_offset;
        put32(0x06064b50);
        put64(44); // size of the rest of this record
        put16(static_cast<uint16_t>((3 << 8) | kVersionZip64));
        put16(kVersionZip64);
        put32(0);
        put32(0);
        put64(count);
        put64(count);
        put64(cdSize);
        put64(cdStart);
        put32(0x07064b50); // its locator
        put32(0);
        put64(record);
        put32(1);
    }
    put32(0x06054b50);
    put16(0);
    put16(0);
    put16(end64 ? 0xFFFF : static_cast<uint16_t>(count));
    put16(end64 ? 0xFFFF : static_cast<uint16_t>(count));
    put32(end64 ? kMax32 : static_cast<uint32_t>(cdSize));
    put32(end64 ? kMax32 : static_cast<uint32_t>(cdStart));
    put16(0);
}

} // namespace vargo::forms::exporta::detail
