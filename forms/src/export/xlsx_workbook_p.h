#pragma once
// A spreadsheet (Office Open XML workbook) written as its cells stream in,
// in constant memory: the first sheet's rows are deflated as they come into
// an anonymous file beside the destination, and the archive is put together
// at close(), when the sheet's extent and column widths are known. The file
// is written through the staged writer (vargo/io/staged_file.h): until
// close() succeeds, an earlier file of that name is left as it was.
//
// Cells are plain values: numbers (optionally with a date or date-time
// format) and inline texts. That is all the report exports write; formulas,
// shared strings and other formats are left out on purpose.

#include <QString>
#include <QStringList>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vargo::io {
class StagedFile;
}

namespace vargo::forms::exporta::detail {

class Deflater;

class XlsxWorkbook {
public:
    enum class Style { General = 0, Date = 1, DateTime = 2 };

    /// Prepares the workbook `path` with the sheets `sheetNames` in order (an
    /// empty name becomes "Sheet<n>", n counting from 1); only the first
    /// sheet takes cells. Throws ExportError, the message starting with
    /// `context`, for a name the spreadsheet refuses (over 31 characters,
    /// one of []:*?/\, a leading or trailing apostrophe, a repeated name),
    /// for a path that cannot be written ("<context>: cannot write the
    /// workbook: <reason>") or when the rows cannot be staged.
    XlsxWorkbook(const QString& path, const QString& context, const QStringList& sheetNames);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    /// Cells go in row by row and, within a row, left to right; row and
    /// column count from 0 (A1). `value` must be finite.
    void number(int row, int col, double value, Style style = Style::General);
    /// UTF-8 text (invalid sequences become U+FFFD; control characters are
    /// written in the spreadsheet's _xHHHH_ form).
    void text(int row, int col, std::string_view utf8);
    /// Width in characters of the default font, as a spreadsheet shows it.
    void setColumnWidth(int col, double width);

    /// Writes the file. Throws ExportError ("<context>: cannot write the
    /// worksheet's rows: ..." or "<context>: cannot write the workbook: ...").
    void close();

    /// Test hook: the archive's 64-bit forms even for a small workbook.
    void forceZip64(bool on) { m_forceZip64 = on; }

private:
    void cell(int row, int col);
    void flushXml();
    [[noreturn]] void failRows(int err) const;
    [[noreturn]] void failBook(const QString& reason) const;
    const std::string& columnName(int col);

    QString m_context;
    std::unique_ptr<vargo::io::StagedFile> m_file;
    std::vector<std::string> m_sheets; // UTF-8 names
    std::FILE* m_rowsFile = nullptr; // deflated rows of the first sheet (already unlinked)
    std::unique_ptr<Deflater> m_rows;
    std::string m_xml; // rows not yet deflated
    std::vector<std::string> m_colNames;
    std::map<int, double> m_widths;
    int m_row = -1; // row open in m_xml
    int m_lastCol = -1;
    int m_maxRow = -1;
    int m_maxCol = -1;
    bool m_forceZip64 = false;
};

} // namespace vargo::forms::exporta::detail
