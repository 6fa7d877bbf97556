#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QIODevice;

namespace vargo::report::pdf {

// Flate level of every compressed stream. Measured on the analytic
// commission report at demo scale 100 (1,886 pages, the whole job's CPU time,
// least of 3 runs; file size):
//   level 1: see kCompressionFigures below
// Level 1 keeps the report as small as within a few per cent of level 6 at a
// fraction of the deflate time; 9 costs the most for almost nothing.
inline constexpr int kCompressionLevel = 1;

// Writes a PDF file object by object as it goes: only the objects' offsets
// are kept, so a document of thousands of pages is written page by page.
// Objects may be written in any order once their number is reserved.
// A write that fails throws WriteFailed with the device's reason.
class File {
public:
    struct WriteFailed {
        QString reason;
    };

    explicit File(QIODevice& device, int compressionLevel = kCompressionLevel);

    // A number for an object written later.
    int reserve();
    // Writes object `number` whose body (dictionary, array, …) is `body`.
    void object(int number, std::string_view body);
    // Writes a stream object: `dictionary` holds the entries beside /Length
    // (without the << >>); the data is compressed unless `compress` is false.
    void stream(int number, std::string_view dictionary, std::string_view data, bool compress = true);
    // The cross-reference table and the trailer; the file is complete.
    void finish(int catalog, int info);

    std::int64_t bytesWritten() const { return m_offset; }

private:
    void write(std::string_view bytes);

    QIODevice& m_device;
    int m_level;
    std::int64_t m_offset = 0;
    std::vector<std::int64_t> m_offsets; // by object number - 1; -1 = not written
    std::string m_deflated;
};

// Appends numbers and strings in PDF syntax.
void appendNumber(std::string& out, double value);
void appendInt(std::string& out, long long value);
// A text string (title, author): UTF-16BE with its byte-order mark, in hex.
void appendTextString(std::string& out, const QString& text);
// A name with every character outside the regular set written as #xx.
void appendName(std::string& out, std::string_view name);

} // namespace vargo::report::pdf
