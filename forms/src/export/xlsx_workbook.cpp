#include "xlsx_workbook_p.h"

#include "fast_text_p.h"
#include "zip_writer_p.h"

#include "vargo/forms/report_export.h"
#include "vargo/io/staged_file.h"
#include "vargo/io/file_name.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace vargo::forms::exporta::detail {

namespace {

// Deflate level 1: on sheet XML it is about five times faster than the
// usual level 6 and the file comes out about a fifth larger. An export of a
// million rows is dominated by compression otherwise.
constexpr int kLevel = 1;
// Rows are handed to the deflater in slices of this size.
constexpr size_t kXmlSlice = 1 << 16;
constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;

const char* const kXmlDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char* const kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Escapes `s` for element content or an attribute value: the markup
// characters, characters XML 1.0 cannot hold (as _xHHHH_, the spreadsheet's
// own escape), CR as a reference (a bare one would be read back as LF), and
// bytes that are no UTF-8 (as U+FFFD).
void appendEscaped(std::string& out, std::string_view s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        // The plain run first, in one append.
        size_t j = i;
        while (j < n && p[j] >= 0x20 && p[j] < 0x80 && p[j] != '&' && p[j] != '<' && p[j] != '>' && p[j] != '"')
            ++j;
        out.append(s.data() + i, j - i);
        i = j;
        if (i == n)
            break;
        const unsigned char c = p[i];
        if (c < 0x80) {
            switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\t':
            case '\n':
                out += static_cast<char>(c);
                break;
            case '\r':
                out += "&#13;";
                break;
            default: {
                char buf[8];
                std::snprintf(buf, sizeof buf, "_x%04X_", c);
                out += buf;
            }
            }
            ++i;
            continue;
        }
        // A multi-byte sequence: the shortest form only, no surrogates, at
        // most U+10FFFF, and not U+FFFE/U+FFFF (no XML characters).
        const size_t len = utf8SequenceLength(p, i, n);
        bool ok = len != 0;
        if (ok && len == 3 && c == 0xEF && p[i + 1] == 0xBF && (p[i + 2] == 0xBE || p[i + 2] == 0xBF))
            ok = false;
        if (ok) {
            out.append(s.data() + i, len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
}

std::string escaped(std::string_view s)
{
    std::string out;
    appendEscaped(out, s);
    return out;
}

void appendInt(std::string& out, long long v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendDouble(std::string& out, double v)
{
    // The shortest text that reads back as the same double.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

QString sheetNameFault(const QString& name)
{
    if (name.size() > 31)
        return QStringLiteral("a sheet name has at most 31 characters");
    for (const QChar c : name)
        if (QStringLiteral("[]:*?/\\").contains(c))
            return QStringLiteral("a sheet name cannot hold any of []:*?/\\");
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return QStringLiteral("a sheet name cannot start or end with an apostrophe");
    return {};
}

} // namespace

XlsxWorkbook::XlsxWorkbook(const QString& path, const QString& context, const QStringList& sheetNames) : m_context(context)
{
    QStringList seen;
    for (int i = 0; i < sheetNames.size(); ++i) {
        const QString name = sheetNames[i].isEmpty() ? QStringLiteral("Sheet%1").arg(i + 1) : sheetNames[i];
        QString fault = sheetNameFault(name);
        if (fault.isEmpty() && seen.contains(name, Qt::CaseInsensitive))
            fault = QStringLiteral("the workbook already has a sheet of that name");
        if (!fault.isEmpty())
            throw ExportError(QStringLiteral("%1: cannot add the worksheet \"%2\": %3").arg(m_context, name, fault));
        seen << name;
        m_sheets.push_back(name.toStdString());
    }
    if (m_sheets.empty())
        throw std::logic_error("a workbook needs a sheet");

    try {
        m_file = std::make_unique<vargo::io::StagedFile>(path);
    } catch (const vargo::io::WriteError& e) {
        failBook(e.reason());
    }
    // The rows are staged in the destination's folder, so a disk that
    // fills up fails the export while the rows are written, and unlinked at
    // once, so nothing is left behind whatever happens to the process. A
    // device or FIFO written in place has no folder of its own to use.
    const QString folder = m_file->inPlace() ? QDir::tempPath() : vargo::io::folderOf(m_file->path());
    QByteArray tmpl = vargo::io::fileNameBytes(folder) + "/.vargo-rows-XXXXXX";
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        failRows(errno);
    ::unlink(tmpl.constData());
    m_rowsFile = ::fdopen(fd, "w+b");
    if (!m_rowsFile) {
        const int err = errno;
        ::close(fd);
        failRows(err);
    }
    std::setvbuf(m_rowsFile, nullptr, _IOFBF, 1 << 20);
    m_rows = std::make_unique<Deflater>(kLevel, [this](const unsigned char* p, size_t n) {
        if (std::fwrite(p, 1, n, m_rowsFile) != n)
            failRows(errno);
    });
    m_xml.reserve(kXmlSlice + 4096);
}

XlsxWorkbook::~XlsxWorkbook()
{
    if (m_rowsFile)
        std::fclose(m_rowsFile);
}

void XlsxWorkbook::failRows(int err) const
{
    throw ExportError(QStringLiteral("%1: cannot write the worksheet's rows: %2")
                          .arg(m_context, QString::fromLocal8Bit(std::strerror(err ? err : EIO))));
}

void XlsxWorkbook::failBook(const QString& reason) const
{
    throw ExportError(QStringLiteral("%1: cannot write the workbook: %2").arg(m_context, reason));
}

const std::string& XlsxWorkbook::columnName(int col)
{
    while (static_cast<int>(m_colNames.size()) <= col) {
        int n = static_cast<int>(m_colNames.size()) + 1;
        std::string name;
        while (n > 0) {
            name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
            n = (n - 1) / 26;
        }
        m_colNames.push_back(std::move(name));
    }
    return m_colNames[static_cast<size_t>(col)];
}

// Opens the cell element: "<c r="B7"" (the caller adds the rest).
void XlsxWorkbook::cell(int row, int col)
{
    if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxCols)
        throw ExportError(QStringLiteral("%1: cell (%2, %3) lies outside a worksheet")
                              .arg(m_context, QString::number(row), QString::number(col)));
    if (row != m_row) {
        if (row < m_row)
            throw std::logic_error("worksheet rows must be written in order");
        if (m_row >= 0)
            m_xml += "</row>";
        if (m_xml.size() >= kXmlSlice)
            flushXml();
        m_xml += "<row r=\"";
        appendInt(m_xml, row + 1);
        m_xml += "\">";
        m_row = row;
        m_lastCol = -1;
    } else if (col <= m_lastCol) {
        throw std::logic_error("worksheet cells must be written left to right");
    }
    m_lastCol = col;
    m_maxRow = row;
    if (col > m_maxCol)
        m_maxCol = col;
    m_xml += "<c r=\"";
    m_xml += columnName(col);
    appendInt(m_xml, row + 1);
    m_xml += '"';
}

void XlsxWorkbook::number(int row, int col, double value, Style style)
{
    if (!std::isfinite(value))
        throw std::logic_error("a worksheet number must be finite");
    cell(row, col);
    if (style != Style::General) {
        m_xml += " s=\"";
        m_xml += static_cast<char>('0' + static_cast<int>(style));
        m_xml += '"';
    }
    m_xml += "><v>";
    appendDouble(m_xml, value);
    m_xml += "</v></c>";
}

void XlsxWorkbook::text(int row, int col, std::string_view utf8)
{
    cell(row, col);
    // Leading or trailing blanks survive only when the text says so.
    const bool preserve = !utf8.empty() && (isSpace(utf8.front()) || isSpace(utf8.back()));
    m_xml += preserve ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">" : " t=\"inlineStr\"><is><t>";
    appendEscaped(m_xml, utf8);
    m_xml += "</t></is></c>";
    if (m_xml.size() >= 4 * kXmlSlice)
        flushXml(); // one very long text
}

void XlsxWorkbook::setColumnWidth(int col, double width)
{
    if (col < 0 || col >= kMaxCols)
        throw ExportError(QStringLiteral("%1: column %2 lies outside a worksheet").arg(m_context, QString::number(col)));
    m_widths[col] = width;
}

void XlsxWorkbook::flushXml()
{
    m_rows->write(m_xml);
    m_xml.clear();
}

namespace {

// The worksheet up to its rows; `cols` is the column-width element or empty.
std::string sheetHead(const std::string& dimension, bool selected, const std::string& cols)
{
    std::string x = kXmlDecl;
    x += "<worksheet xmlns=\"";
    x += kMainNs;
    x += "\" xmlns:r=\"";
    x += kRelNs;
    x += "\"><dimension ref=\"" + dimension + "\"/><sheetViews><sheetView ";
    if (selected)
        x += "tabSelected=\"1\" ";
    x += "workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
    x += cols;
    return x;
}

const char* const kSheetTail
    = "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/></worksheet>";

// Characters of the default font (Calibri 11: 7-pixel digits, 5 pixels of
// cell padding) to the width the file stores, as spreadsheets convert it.
double storedWidth(double chars)
{
    chars = std::min(std::max(chars, 0.0), 255.0); // the widest column a spreadsheet takes
    const double pixels = chars < 1 ? std::floor(chars * 12 + 0.5) : std::floor(chars * 7 + 0.5) + 5;
    return std::floor(pixels / 7 * 256) / 256;
}

} // namespace

void XlsxWorkbook::close()
{
    // The first sheet: head and tail are deflated on their own and put
    // around the staged rows; a flush ends the head and the rows on a byte
    // boundary without a final block, so the three read as one stream.
    if (m_row >= 0)
        m_xml += "</row>";
    flushXml();
    m_rows->sync();
    if (std::fflush(m_rowsFile) != 0 || std::ferror(m_rowsFile))
        failRows(errno);

    std::string cols;
    if (!m_widths.empty()) {
        cols = "<cols>";
        for (const auto& [col, width] : m_widths) {
            cols += "<col min=\"";
            appendInt(cols, col + 1);
            cols += "\" max=\"";
            appendInt(cols, col + 1);
            cols += "\" width=\"";
            appendDouble(cols, storedWidth(width));
            cols += "\" customWidth=\"1\"/>";
        }
        cols += "</cols>";
    }
    std::string dimension = "A1";
    if (m_maxRow >= 0) {
        dimension += ':' + columnName(m_maxCol);
        appendInt(dimension, m_maxRow + 1);
    }
    const DeflatedText head = deflateText(sheetHead(dimension, true, cols) + "<sheetData>", kLevel, false);
    const DeflatedText tail = deflateText(std::string("</sheetData>") + kSheetTail, kLevel, true);
    const uint64_t rowsIn = m_rows->bytesIn();
    const uint64_t rowsOut = m_rows->bytesOut();
    uLong crc = crc32_combine(head.crc, m_rows->crc(), static_cast<z_off_t>(rowsIn));
    crc = crc32_combine(crc, tail.crc, static_cast<z_off_t>(tail.size));

    ZipWriter zip(m_file->device(), [this](const QString& reason) { failBook(reason); });
    zip.forceZip64(m_forceZip64);
    const size_t sheets = m_sheets.size();

    std::string types = kXmlDecl;
    types += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/xl/workbook.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
             "<Override PartName=\"/xl/styles.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    for (size_t i = 1; i <= sheets; ++i)
        types += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i)
            + ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    types += "</Types>";
    zip.addText("[Content_Types].xml", types, kLevel);

    zip.addText("_rels/.rels",
                std::string(kXmlDecl)
                    + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" "
                      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                      "Target=\"xl/workbook.xml\"/></Relationships>",
                kLevel);

    std::string book = kXmlDecl;
    book += "<workbook xmlns=\"";
    book += kMainNs;
    book += "\" xmlns:r=\"";
    book += kRelNs;
    book += "\"><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>";
    for (size_t i = 0; i < sheets; ++i)
        book += "<sheet name=\"" + escaped(m_sheets[i]) + "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"rId"
            + std::to_string(i + 1) + "\"/>";
    book += "</sheets></workbook>";
    zip.addText("xl/workbook.xml", book, kLevel);

    std::string rels = kXmlDecl;
    rels += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (size_t i = 1; i <= sheets; ++i)
        rels += "<Relationship Id=\"rId" + std::to_string(i)
            + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
              "Target=\"worksheets/sheet"
            + std::to_string(i) + ".xml\"/>";
    rels += "<Relationship Id=\"rId" + std::to_string(sheets + 1)
        + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
          "Target=\"styles.xml\"/></Relationships>";
    zip.addText("xl/_rels/workbook.xml.rels", rels, kLevel);

    // Cell formats 1 and 2 are the Style values Date and DateTime.
    std::string styles = kXmlDecl;
    styles += "<styleSheet xmlns=\"";
    styles += kMainNs;
    styles += "\"><numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/>"
              "<numFmt numFmtId=\"165\" formatCode=\"dd/mm/yyyy hh:mm:ss\"/></numFmts>"
              "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
              "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
              "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
              "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
              "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
              "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
              "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
              "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
              "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
              "</styleSheet>";
    zip.addText("xl/styles.xml", styles, kLevel);

    zip.addDeflated("xl/worksheets/sheet1.xml", static_cast<uint32_t>(crc), head.size + rowsIn + tail.size,
                    head.data.size() + rowsOut + tail.data.size(), [&] {
                        zip.raw(head.data.data(), head.data.size());
                        if (std::fseek(m_rowsFile, 0, SEEK_SET) != 0)
                            failRows(errno);
                        std::vector<char> buf(1 << 20);
                        uint64_t left = rowsOut;
                        while (left > 0) {
                            const size_t want = static_cast<size_t>(std::min<uint64_t>(left, buf.size()));
                            const size_t got = std::fread(buf.data(), 1, want, m_rowsFile);
                            if (got == 0)
                                failRows(std::ferror(m_rowsFile) ? errno : EIO);
                            zip.raw(buf.data(), got);
                            left -= got;
                        }
                        zip.raw(tail.data.data(), tail.data.size());
                    });
    for (size_t i = 2; i <= sheets; ++i)
        zip.addText("xl/worksheets/sheet" + std::to_string(i) + ".xml",
                    sheetHead("A1", false, std::string()) + "<sheetData/>" + kSheetTail, kLevel);
    zip.finish();

    try {
        m_file->commit();
    } catch (const vargo::io::WriteError& e) {
        failBook(e.reason());
    }
}

} // namespace vargo::forms::exporta::detail
