#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QIODevice;

namespace vargo::report::pdf {

// Flate level of every compressed stream, chosen by measurement: the
// analytic commission report at demo scale 100 (1,886 pages; CPU time of the
// whole job, least of 3 runs, on a shared 2-core machine; file size):
//   level 1:  7.61 s, 16.3 MB
//   level 3:  7.71 s, 12.7 MB
//   level 6:  8.51 s, 10.5 MB
//   level 9: 11.80 s, 10.1 MB
// Level 3 costs no more time than 1 (within the machine's noise) for a file
// a fifth smaller; 6 and 9 save a little more space for a second or four.
inline constexpr int kCompressionLevel = 3;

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
