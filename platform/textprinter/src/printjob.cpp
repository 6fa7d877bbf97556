#include "vargo/textprinter/printjob.h"
#include "vargo/textprinter/textprintererror.h"

#include <algorithm>
#include <limits>
#include <string>

namespace vargo::textprinter {

void PageGeometry::validate() const
{
    auto bad = [](const char* what, int value, const char* expected) {
        throw TextPrinterError(std::string("text printer: ") + what + " is " + std::to_string(value) + ", expected "
                               + expected);
    };
    if (lines < 1 || lines > PrintJob::MaxLine)
        bad("TamanhoQteLinhas", lines, "1 to 999");
    if (columns < 1 || columns > 999)
        bad("TamanhoQteColunas", columns, "1 to 999");
    if (linesPerInch != 6 && linesPerInch != 8)
        bad("TamanhoQteLPP", linesPerInch, "6 or 8");
    if (!isValidPitch(defaultCpi))
        bad("FonteTamanhoPadrao", defaultCpi, "10, 12, 15, 17 or 20");
    if (defaultStyle & ~StyleMask)
        bad("FonteEstiloPadrao", defaultStyle, "a set of 1, 2, 4 and 8");
}

PrintJob::PrintJob(const PageGeometry& geometry) : m_geometry(geometry)
{
    m_geometry.validate();
    m_pageStarts.push_back(0);
    m_pageLastLines.push_back(0);
}

AttributeSet PrintJob::resolve(AttributeSet attributes) const
{
    attributes &= KnownMask;
    const int cpi = pitchCpi(attributes);
    if (cpi == 0)
        return attributes | m_geometry.defaultStyle | pitchBit(m_geometry.defaultCpi);
    return static_cast<AttributeSet>((attributes & StyleMask) | pitchBit(cpi));
}

bool PrintJob::print(int line, int column, QStringView text)
{
    return print(line, column, text, 0);
}

bool PrintJob::print(int line, int column, QStringView text, AttributeSet attributes)
{
    if (line < 1 || line > MaxLine || column < 1 || column > m_geometry.columns || text.isEmpty())
        return false;
    // The buffer is addressed with 32-bit offsets; a job that large is refused
    // rather than corrupted (4 G characters is far beyond any real run).
    if (m_texts.size() + static_cast<std::size_t>(text.size()) > std::numeric_limits<std::uint32_t>::max())
        throw TextPrinterError("text printer: print job exceeds its text storage (4 G characters)");
    PrintRequest r;
    r.textOffset = static_cast<std::uint32_t>(m_texts.size());
    r.textLength = static_cast<std::uint32_t>(text.size());
    r.line = static_cast<std::uint16_t>(line);
    r.column = static_cast<std::uint16_t>(column);
    r.attributes = resolve(attributes);
    m_texts.append(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
    m_requests.push_back(r);
    if (r.line > m_pageLastLines.back())
        m_pageLastLines.back() = r.line;
    return true;
}

void PrintJob::newPage()
{
    m_pageStarts.push_back(static_cast<std::uint32_t>(m_requests.size()));
    m_pageLastLines.push_back(0);
}

int PrintJob::lineCount(int page) const
{
    if (page < 0 || page >= pageCount())
        return 0;
    return std::max<int>(m_geometry.lines, m_pageLastLines[static_cast<std::size_t>(page)]);
}

std::span<const PrintRequest> PrintJob::requests(int page) const
{
    if (page < 0 || page >= pageCount())
        return {};
    const std::size_t begin = m_pageStarts[static_cast<std::size_t>(page)];
    const std::size_t end = page + 1 < pageCount() ? m_pageStarts[static_cast<std::size_t>(page) + 1] : m_requests.size();
    return std::span<const PrintRequest>(m_requests.data() + begin, end - begin);
}

QStringView PrintJob::text(const PrintRequest& request) const
{
    return QStringView(m_texts.data() + request.textOffset, static_cast<qsizetype>(request.textLength));
}

std::size_t PrintJob::memoryUsage() const
{
    return m_requests.capacity() * sizeof(PrintRequest) + m_pageStarts.capacity() * sizeof(std::uint32_t)
        + m_pageLastLines.capacity() * sizeof(std::uint16_t) + m_texts.capacity() * sizeof(char16_t);
}

} // namespace vargo::textprinter
