#pragma once
// The zip container of a spreadsheet, written front to back: each entry's
// deflated bytes are complete (size and CRC known) before its local header
// is written, so the file is never sought back over. Sizes, offsets and the
// entry count switch to their 64-bit forms only when they need to.

#include <QString>

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

namespace vargo::forms::exporta::detail {

/// A raw deflate stream (no zlib or gzip wrapper, as zip entries hold),
/// handing its output to a sink as it is produced. Throws std::bad_alloc
/// when zlib cannot get its state; the sink's own exceptions pass through.
class Deflater {
public:
    using Sink = std::function<void(const unsigned char* data, size_t size)>;
    Deflater(int level, Sink sink);
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void write(std::string_view data);
    /// Ends the output on a byte boundary without a final block: another
    /// stream's blocks may follow it in the same entry.
    void sync();
    /// Ends the stream with its final block.
    void finish();

    uint32_t crc() const { return m_crc; }
    uint64_t bytesIn() const { return m_in; }
    uint64_t bytesOut() const { return m_out; }

private:
    void run(const unsigned char* data, size_t size, int flush);

    z_stream m_z{};
    Sink m_sink;
    std::vector<unsigned char> m_buf;
    uint32_t m_crc = 0;
    uint64_t m_in = 0;
    uint64_t m_out = 0;
};

/// Raw deflate of a whole text in memory.
struct DeflatedText {
    std::string data;
    uint32_t crc = 0;
    uint64_t size = 0;
};
DeflatedText deflateText(std::string_view text, int level, bool finalBlock = true);

class ZipWriter {
public:
    /// Writes to `out` (not owned). `fail` is called with the device's
    /// reason when a write fails and must throw.
    ZipWriter(QIODevice& out, std::function<void(const QString& reason)> fail);

    /// An entry whose deflated data is written by `copy` through raw();
    /// `crc`, `size` (inflated) and `compressedSize` describe it.
    void addDeflated(const std::string& name, uint32_t crc, uint64_t size, uint64_t compressedSize,
                     const std::function<void()>& copy);
    /// An entry deflated from a text in memory.
    void addText(const std::string& name, std::string_view text, int level);
    /// Bytes of the entry being added.
    void raw(const void* data, size_t size);
    /// The central directory; the caller then commits the file.
    void finish();

    /// Test hook: the 64-bit forms even for a small archive.
    void forceZip64(bool on) { m_force64 = on; }

private:
    struct Entry {
        std::string name;
        uint32_t crc;
        uint64_t size;
        uint64_t compressedSize;
        uint64_t offset;
    };
    void put16(uint16_t v);
    void put32(uint32_t v);
    void put64(uint64_t v);

    QIODevice& m_out;
    std::function<void(const QString&)> m_fail;
    std::vector<Entry> m_entries;
    uint64_t m_offset = 0;
    uint16_t m_dosTime = 0;
    uint16_t m_dosDate = 0;
    bool m_force64 = false;
};

} // namespace vargo::forms::exporta::detail
