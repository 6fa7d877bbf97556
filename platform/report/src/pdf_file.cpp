/*
 * Turns numbered objects into a PDF byte stream, written front to back without seeking. An object
 * number is reserved first, so other bodies can refer to it before it is written; writing the
 * object then records its byte offset. Output passes through one function that counts the bytes,
 * and the closing cross-reference table is built from those counts, so it must come last. The
 * append functions format numbers, text and names into strings that callers assemble into bodies.
 */
#include "pdf_file.h"

#include <QIODevice>

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vargo::report::pdf {

File::File(QIODevice& device, int compressionLevel) : m_device(device), m_level(compressionLevel)
{
    // The binary comment tells transfer programs the file is not text.
    write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
}

int File::reserve()
{
    // Object numbers start at 1, so number n lives in slot n - 1; -1 marks it as not written yet.
    m_offsets.push_back(-1);
    return static_cast<int>(m_offsets.size());
}

void File::write(std::string_view bytes)
{
    if (bytes.empty())
        return;
    const qint64 n = m_device.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // A short write counts as a failure too: the offsets recorded later rely on m_offset matching
    // what was really written.
    if (n != static_cast<qint64>(bytes.size()))
        throw WriteFailed{m_device.errorString()};
    m_offset += n;
}

void File::object(int number, std::string_view body)
{
    // Taken before the header goes out, because the table must point at the object number itself.
    m_offsets[static_cast<size_t>(number - 1)] = m_offset;
    std::string head;
    appendInt(head, number);
    head += " 0 obj\n";
    write(head);
    write(body);
    write("\nendobj\n");
}

void File::stream(int number, std::string_view dictionary, std::string_view data, bool compress)
{
    std::string_view bytes = data;
    if (compress) {
        // The worst-case size, so the output fits; compress2 then lowers size to the bytes really
        // used.
        uLongf size = compressBound(static_cast<uLong>(data.size()));
        m_deflated.resize(size);
        if (compress2(reinterpret_cast<Bytef*>(m_deflated.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                      static_cast<uLong>(data.size()), m_level)
            != Z_OK)
            throw WriteFailed{QStringLiteral("cannot compress a stream")};
        bytes = std::string_view(m_deflated.data(), size);
    }
    m_offsets[static_cast<size_t>(number - 1)] = m_offset;
    std::string head;
    appendInt(head, number);
    head += " 0 obj\n<<";
    head += dictionary;
    if (compress)
        head += " /Filter /FlateDecode";
    // The length counts the bytes as stored, after compression, without the line break before
    // endstream.
    head += " /Length ";
    appendInt(head, static_cast<long long>(bytes.size()));
    head += ">>\nstream\n";
    write(head);
    write(bytes);
    write("\nendstream\nendobj\n");
}

void File::finish(int catalog, int info)
{
    const std::int64_t xref = m_offset;
    std::string out = "xref\n0 ";
    // One more than the reserved objects, for entry 0, the head of the free list.
    appendInt(out, static_cast<long long>(m_offsets.size()) + 1);
    out += "\n0000000000 65535 f \n";
    char entry[32];
    for (const std::int64_t offset : m_offsets) {
        // An object reserved but never written is listed as free.
        if (offset < 0)
            out += "0000000000 65535 f \n";
        else {
            // Each entry must be exactly 20 bytes, as readers index the table by position; hence
            // the blank before the line break.
            std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offset));
            out += entry;
        }
    }
    out += "trailer\n<< /Size ";
    appendInt(out, static_cast<long long>(m_offsets.size()) + 1);
    out += " /Root ";
    appendInt(out, catalog);
    out += " 0 R /Info ";
    appendInt(out, info);
    out += " 0 R >>\nstartxref\n";
    appendInt(out, xref);
    out += "\n%%EOF\n";
    write(out);
}

void appendInt(std::string& out, long long value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendNumber(std::string& out, double value)
{
    // Three decimals: a thousandth of a point, far below what any device shows.
    long long milli = std::llround(value * 1000.0);
    // The sign is written apart, since -250 / 1000 is 0 and would lose it: -0.25 gives "-", "0",
    // ".25".
    if (milli < 0) {
        out += '-';
        milli = -milli;
    }
    appendInt(out, milli / 1000);
    int fraction = static_cast<int>(milli % 1000);
    if (fraction == 0)
        return;
    char digits[4] = {'.', static_cast<char>('0' + fraction / 100), static_cast<char>('0' + fraction / 10 % 10),
                      static_cast<char>('0' + fraction % 10)};
    int n = 4;
    // Stops at a nonzero digit at the latest, since fraction is not 0 here: 250 gives ".250", cut
    // to ".25".
    while (digits[n - 1] == '0')
        --n;
    out.append(digits, static_cast<size_t>(n));
}

void appendTextString(std::string& out, const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    // The byte order mark announces UTF-16BE; hex digits need no escaping, so "A" becomes
    // <FEFF0041>.
    out += "<FEFF";
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        out += hex[(u >> 12) & 15];
        out += hex[(u >> 8) & 15];
        out += hex[(u >> 4) & 15];
        out += hex[u & 15];
    }
    out += '>';
}

void appendName(std::string& out, std::string_view name)
{
    static const char hex[] = "0123456789ABCDEF";
    out += '/';
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        // Blanks, delimiters and # itself would end or alter the name, so a space becomes #20.
        if (c <= 0x20 || c >= 0x7f || std::string_view("#()<>[]{}/%").find(ch) != std::string_view::npos) {
            out += '#';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else
            out += ch;
    }
}

} // namespace vargo::report::pdf
