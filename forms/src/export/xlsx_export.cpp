// Spreadsheet writers on libxlsxwriter in constant-memory mode: each row is
// flushed to the worksheet's temporary file as soon as the next one starts,
// so memory stays flat whatever the number of rows.

#include "staged_file_p.h"

#include "vargo/forms/report_export.h"
#include "vargo/format/numbers.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vargo::forms::exporta {

namespace {

// A cell holds at most 32,767 characters; longer texts are cut there rather
// than failing the whole export.
constexpr int kMaxCellText = 32767;
// Excel's default column width, in characters.
constexpr double kDefaultWidth = 8.43;

class Workbook {
public:
    Workbook(const QString& path, const QString& context) : m_context(context)
    {
        m_tmpdir = QFileInfo(path).absolutePath().toStdString();
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        // Row data is staged beside the destination: a full disk shows up
        // here as well as in the final file.
        options.tmpdir = m_tmpdir.data();
        m_path = path.toStdString();
        m_wb = workbook_new_opt(m_path.c_str(), &options);
        if (!m_wb)
            throw ExportError(QStringLiteral("%1: cannot create the workbook").arg(m_context));
        m_date = workbook_add_format(m_wb);
        format_set_num_format(m_date, "dd/mm/yyyy");
        m_dateTime = workbook_add_format(m_wb);
        format_set_num_format(m_dateTime, "dd/mm/yyyy hh:mm:ss");
    }
    ~Workbook()
    {
        if (m_wb) {
            // Abandoned after an error: still free everything; the staged
            // file is removed by its owner.
            workbook_close(m_wb);
        }
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_worksheet* addSheet(const QString& name)
    {
        const std::string n = name.toStdString();
        lxw_worksheet* ws = workbook_add_worksheet(m_wb, name.isEmpty() ? nullptr : n.c_str());
        if (!ws)
            throw ExportError(QStringLiteral("%1: cannot add the worksheet \"%2\"").arg(m_context, name));
        return ws;
    }
    void check(lxw_error err, const char* what, int row, int col) const
    {
        if (err != LXW_NO_ERROR)
            throw ExportError(QStringLiteral("%1: %2 at row %3, column %4: %5")
                                  .arg(m_context, QLatin1String(what))
                                  .arg(row)
                                  .arg(col)
                                  .arg(QString::fromUtf8(lxw_strerror(err))));
    }
    void writeText(lxw_worksheet* ws, int row, int col, const QString& text)
    {
        if (text.isEmpty())
            return;
        m_scratch = (text.size() > kMaxCellText ? text.left(kMaxCellText) : text).toStdString();
        check(worksheet_write_string(ws, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), m_scratch.c_str(),
                                     nullptr),
              "writing text", row, col);
    }
    // Text already in UTF-8 (`text` is reused as scratch space).
    void writeUtf8(lxw_worksheet* ws, int row, int col, std::string& text)
    {
        if (text.empty())
            return;
        if (text.size() > static_cast<size_t>(kMaxCellText)) {
            // Bytes > characters: only a long text can be too long.
            writeText(ws, row, col, QString::fromStdString(text));
            return;
        }
        check(worksheet_write_string(ws, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), text.c_str(), nullptr),
              "writing text", row, col);
    }
    void writeNumber(lxw_worksheet* ws, int row, int col, double v, lxw_format* fmt = nullptr)
    {
        if (!std::isfinite(v)) {
            writeText(ws, row, col, vargo::FloatToStr(v));
            return;
        }
        check(worksheet_write_number(ws, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), v, fmt),
              "writing a number", row, col);
    }
    // Date serials: our date-times count days from 30/12/1899, as the
    // spreadsheet's do, so the number goes in unchanged with a date format.
    void writeDate(lxw_worksheet* ws, int row, int col, double serial, bool withTime)
    {
        writeNumber(ws, row, col, serial, withTime ? m_dateTime : m_date);
    }
    // libxlsxwriter does not check its writes to a worksheet's row file in
    // constant-memory mode; a full disk would give a complete-looking but
    // truncated workbook. The row file is checked here instead (every few
    // thousand rows and before the workbook is put together).
    void checkRows(lxw_worksheet* ws) const
    {
        FILE* f = ws->optimize_tmpfile;
        if (!f)
            return;
        errno = 0;
        if (std::fflush(f) != 0 || std::ferror(f)) {
            const int err = errno;
            throw ExportError(QStringLiteral("%1: cannot write the worksheet's rows: %2")
                                  .arg(m_context, QString::fromLocal8Bit(std::strerror(err ? err : EIO))));
        }
    }
    void close()
    {
        lxw_workbook* wb = m_wb;
        m_wb = nullptr;
        const lxw_error err = workbook_close(wb);
        if (err != LXW_NO_ERROR)
            throw ExportError(QStringLiteral("%1: cannot write the workbook: %2")
                                  .arg(m_context, QString::fromUtf8(lxw_strerror(err))));
    }

private:
    QString m_context;
    std::string m_tmpdir;
    std::string m_path;
    std::string m_scratch;
    lxw_workbook* m_wb = nullptr;
    lxw_format* m_date = nullptr;
    lxw_format* m_dateTime = nullptr;
};

bool hasTime(double serial)
{
    return std::fabs(serial - std::floor(serial)) > 1e-9;
}

bool isNumericType(ColumnType t)
{
    return t == ColumnType::Float || t == ColumnType::Integer || t == ColumnType::SmallInt
        || t == ColumnType::LargeInt || t == ColumnType::Currency || t == ColumnType::Bcd;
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
        year += year < 50 ? 2000 : 1900;   // the platform's two-digit-year window
    const QDate d(year, m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return false;
    if (serial)
        *serial = static_cast<double>(QDate(1899, 12, 30).daysTo(d));
    return true;
}

qint64 writeTypedSheet(RowSource& rows, const QString& path, const TypedSheetOptions& options)
{
    StagedFile file(path);
    qint64 written = 0;
    {
        Workbook wb(file.tempPath(), path);
        lxw_worksheet* ws = wb.addSheet(options.firstSheet);
        for (int i = 0; i < options.emptySheets; ++i)
            wb.addSheet(QString());

        std::vector<int> cols;   // source column of each sheet column
        const auto& columns = rows.columns();
        for (int c = 0; c < static_cast<int>(columns.size()); ++c)
            if (!options.wanted || options.wanted(columns[static_cast<size_t>(c)]))
                cols.push_back(c);
        for (int k = 0; k < static_cast<int>(cols.size()); ++k)
            wb.writeText(ws, 0, k, columns[static_cast<size_t>(cols[static_cast<size_t>(k)])].displayName);

        std::string text;
        int row = 0;
        for (; !rows.atEnd(); rows.next()) {
            ++row;
            if ((row & 4095) == 0)
                wb.checkRows(ws);
            if (row > 1048575)
                throw ExportError(QStringLiteral("%1: more rows than a worksheet holds (1,048,575 after the header)").arg(path));
            for (int k = 0; k < static_cast<int>(cols.size()); ++k) {
                const int c = cols[static_cast<size_t>(k)];
                const ColumnType t = columns[static_cast<size_t>(c)].type;
                // A null number or date stays an empty cell (reading it as 0
                // would print 0 or 30/12/1899).
                switch (t) {
                case ColumnType::Float:
                    if (!rows.isNull(c))
                        wb.writeNumber(ws, row, k, rows.asFloat(c));
                    break;
                case ColumnType::Integer:
                    if (!rows.isNull(c))
                        wb.writeNumber(ws, row, k, static_cast<double>(rows.asInteger(c)));
                    break;
                case ColumnType::Date:
                case ColumnType::DateTime:
                    if (!rows.isNull(c)) {
                        const double v = rows.asDateTime(c);
                        wb.writeDate(ws, row, k, v, hasTime(v));
                    }
                    break;
                default:
                    text.clear();
                    rows.appendDisplayUtf8(c, text);
                    wb.writeUtf8(ws, row, k, text);
                    break;
                }
            }
        }
        wb.checkRows(ws);
        written = row;
        wb.close();
    }
    file.commit();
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
                              .arg(path)
                              .arg(columnCount)
                              .arg(fields));
    StagedFile file(path);
    qint64 written = 0;
    {
        Workbook wb(file.tempPath(), path);
        lxw_worksheet* ws = wb.addSheet(QString());
        std::vector<double> width(static_cast<size_t>(columnCount), kDefaultWidth);
        int j = 0;
        for (; !rows.atEnd(); rows.next()) {
            ++j;
            if ((j & 4095) == 0)
                wb.checkRows(ws);
            if (j > 1048575)
                throw ExportError(QStringLiteral("%1: more rows than a worksheet holds (1,048,575 after the header)").arg(path));
            // With the first record, the header row (rows are streamed, so
            // it is complete before the first data cell).
            if (j == 1)
                for (int i = 0; i < columnCount; ++i) {
                    double& w = width[static_cast<size_t>(i)];
                    const Column& col = columns[static_cast<size_t>(i)];
                    if (w < col.displayName.size())
                        w = col.displayName.size() + 3;
                    wb.writeText(ws, 0, i, col.displayName);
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
                    wb.writeNumber(ws, j, i, isNumericType(col.type) ? rows.asFloat(i) : number);
                } else if (textIsDate(text, &serial)) {
                    const bool dateColumn = col.type == ColumnType::Date || col.type == ColumnType::DateTime;
                    wb.writeDate(ws, j, i, dateColumn ? rows.asDateTime(i) : serial, false);
                } else {
                    wb.writeText(ws, j, i, text);
                }
            }
        }
        for (int i = 0; i < columnCount; ++i)
            if (width[static_cast<size_t>(i)] != kDefaultWidth)
                worksheet_set_column(ws, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i), width[static_cast<size_t>(i)],
                                     nullptr);
        wb.checkRows(ws);
        written = j;
        wb.close();
    }
    file.commit();
    return written;
}

} // namespace vargo::forms::exporta
