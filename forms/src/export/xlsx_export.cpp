// Spreadsheet writers: rows stream from the source into the workbook
// writer, which keeps nothing but the current slice of sheet XML, so memory
// stays flat whatever the number of rows.

#include "xlsx_workbook_p.h"

#include "vargo/forms/report_export.h"
#include "vargo/format/numbers.h"
#include "vargo/io/file_name.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>

namespace vargo::forms::exporta {

namespace {

// A cell holds at most 32,767 characters; longer texts are cut there rather
// than failing the whole export.
constexpr int kMaxCellText = 32767;
// The spreadsheet's default column width, in characters.
constexpr double kDefaultWidth = 8.43;

using detail::XlsxWorkbook;

// The writer's cells with the exports' rules for texts and numbers.
class Workbook {
public:
    Workbook(const QString& path, const QString& context, const QStringList& sheets) : m_book(path, context, sheets) { }

    void writeText(int row, int col, const QString& text)
    {
        if (text.isEmpty())
            return;
        m_scratch = (text.size() > kMaxCellText ? text.left(kMaxCellText) : text).toStdString();
        m_book.text(row, col, m_scratch);
    }
    // Text already in UTF-8.
    void writeUtf8(int row, int col, const std::string& text)
    {
        if (text.empty())
            return;
        if (text.size() > static_cast<size_t>(kMaxCellText)) {
            // Bytes >= characters: only a long text can be too long.
            writeText(row, col, QString::fromStdString(text));
            return;
        }
        m_book.text(row, col, text);
    }
    void writeNumber(int row, int col, double v, XlsxWorkbook::Style style = XlsxWorkbook::Style::General)
    {
        if (!std::isfinite(v)) {
            writeText(row, col, vargo::FloatToStr(v));
            return;
        }
        m_book.number(row, col, v, style);
    }
    // Date serials: our date-times count days from 30/12/1899, as the
    // spreadsheet's do, so the number goes in unchanged with a date format.
    void writeDate(int row, int col, double serial, bool withTime)
    {
        writeNumber(row, col, serial, withTime ? XlsxWorkbook::Style::DateTime : XlsxWorkbook::Style::Date);
    }
    void setColumnWidth(int col, double width) { m_book.setColumnWidth(col, width); }
    void close() { m_book.close(); }

private:
    XlsxWorkbook m_book;
    std::string m_scratch;
};

bool hasTime(double serial)
{
    return std::fabs(serial - std::floor(serial)) > 1e-9;
}

bool isNumericType(ColumnType t)
{
    return t == ColumnType::Float || t == ColumnType::Integer || t == ColumnType::SmallInt || t == ColumnType::LargeInt
        || t == ColumnType::Currency || t == ColumnType::Bcd;
}

} // namespace

bool textIsDate(const QString& text, double* serial)
{
    // The library's short date format "dd/mm/yyyy", read leniently as the
    // date parser does (one or two digits for day and month, two- or
    // four-digit year); a time of day makes the text no date.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4}|\\d{2})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        year += year < 50 ? 2000 : 1900; // the platform's two-digit-year window
    const QDate d(year, m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return false;
    if (serial)
        *serial = static_cast<double>(QDate(1899, 12, 30).daysTo(d));
    return true;
}

qint64 writeTypedSheet(RowSource& rows, const QString& path, const TypedSheetOptions& options)
{
    qint64 written = 0;
    {
        QStringList sheets{options.firstSheet};
        for (int i = 0; i < options.emptySheets; ++i)
            sheets << QString();
        Workbook wb(path, vargo::io::displayName(path), sheets);

        std::vector<int> cols; // source column of each sheet column
        const auto& columns = rows.columns();
        for (int c = 0; c < static_cast<int>(columns.size()); ++c)
            if (!options.wanted || options.wanted(columns[static_cast<size_t>(c)]))
                cols.push_back(c);
        for (int k = 0; k < static_cast<int>(cols.size()); ++k)
            wb.writeText(0, k, columns[static_cast<size_t>(cols[static_cast<size_t>(k)])].displayName);

        std::string text;
        int row = 0;
        for (; !rows.atEnd(); rows.next()) {
            ++row;
            if (row > 1048575)
                throw ExportError(QStringLiteral("%1: more rows than a worksheet holds (1,048,575 after the header)")
                                      .arg(vargo::io::displayName(path)));
            for (int k = 0; k < static_cast<int>(cols.size()); ++k) {
                const int c = cols[static_cast<size_t>(k)];
                const ColumnType t = columns[static_cast<size_t>(c)].type;
                // A null number or date stays an empty cell (reading it as 0
                // would print 0 or 30/12/1899).
                switch (t) {
                case ColumnType::Float:
                    if (!rows.isNull(c))
                        wb.writeNumber(row, k, rows.asFloat(c));
                    break;
                case ColumnType::Integer:
                    if (!rows.isNull(c))
                        wb.writeNumber(row, k, static_cast<double>(rows.asInteger(c)));
                    break;
                case ColumnType::Date:
                case ColumnType::DateTime:
                    if (!rows.isNull(c)) {
                        const double v = rows.asDateTime(c);
                        wb.writeDate(row, k, v, hasTime(v));
                    }
                    break;
                default:
                    text.clear();
                    rows.appendDisplayUtf8(c, text);
                    wb.writeUtf8(row, k, text);
                    break;
                }
            }
        }
        written = row;
        wb.close();
    }
    return written;
}

qint64 writeSniffedSheet(RowSource& rows, const QString& path, int columnCount)
{
    const auto& columns = rows.columns();
    const int fields = static_cast<int>(columns.size());
    if (columnCount == 0)
        columnCount = fields;
    if (columnCount < 0 || columnCount > fields)
        throw ExportError(QStringLiteral("%1: %2 columns asked for, the query has %3 fields")
                              .arg(vargo::io::displayName(path), QString::number(columnCount), QString::number(fields)));
    qint64 written = 0;
    {
        Workbook wb(path, vargo::io::displayName(path), {QString()});
        std::vector<double> width(static_cast<size_t>(columnCount), kDefaultWidth);
        int j = 0;
        for (; !rows.atEnd(); rows.next()) {
            ++j;
            if (j > 1048575)
                throw ExportError(QStringLiteral("%1: more rows than a worksheet holds (1,048,575 after the header)")
                                      .arg(vargo::io::displayName(path)));
            // With the first record, the header row (rows are streamed, so
            // it is complete before the first data cell).
            if (j == 1)
                for (int i = 0; i < columnCount; ++i) {
                    double& w = width[static_cast<size_t>(i)];
                    const Column& col = columns[static_cast<size_t>(i)];
                    if (w < col.displayName.size())
                        w = col.displayName.size() + 3;
                    wb.writeText(0, i, col.displayName);
                }
            for (int i = 0; i < columnCount; ++i) {
                double& w = width[static_cast<size_t>(i)];
                const Column& col = columns[static_cast<size_t>(i)];
                const QString text = rows.text(i);
                if (!rows.isNull(i) && w < text.size())
                    w = text.size() + 10;
                double number = 0;
                double serial = 0;
                if (vargo::TryStrToFloat(text, number)) {
                    wb.writeNumber(j, i, isNumericType(col.type) ? rows.asFloat(i) : number);
                } else if (textIsDate(text, &serial)) {
                    const bool dateColumn = col.type == ColumnType::Date || col.type == ColumnType::DateTime;
                    wb.writeDate(j, i, dateColumn ? rows.asDateTime(i) : serial, false);
                } else {
                    wb.writeText(j, i, text);
                }
            }
        }
        for (int i = 0; i < columnCount; ++i)
            if (width[static_cast<size_t>(i)] != kDefaultWidth)
                wb.setColumnWidth(i, width[static_cast<size_t>(i)]);
        written = j;
        wb.close();
    }
    return written;
}

} // namespace vargo::forms::exporta
