#pragma once
// The file writers behind the report window's exports, without any window:
// a row source (a dataset, or a forward-only statement on a connection) goes
// to a spreadsheet (rows streamed into the workbook, constant memory) or
// to a ";"-separated UTF-8 text file. TF_Print_Form5's export operations add
// the questions and messages around them; the host calls these directly.
//
// Every writer builds the file beside the destination under a temporary
// name and renames it over the destination only when it is complete, so a
// failed export (full disk, unwritable folder) leaves no partial file and an
// existing file of that name untouched.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vargo::db {
class Connection;
class DataSet;
} // namespace vargo::db

namespace vargo::forms::exporta {

/// Data type of a column as the spreadsheet writers tell types apart.
enum class ColumnType { String, SmallInt, Integer, LargeInt, Float, Currency, Bcd, Date, DateTime, Time, Memo, Blob };

struct Column {
    QString fieldName;
    QString displayName; ///< the display label, or the field name when it has none
    ColumnType type = ColumnType::String;
};

/// A result read forward, one row at a time. Cell readings refer to the
/// current row and are only valid while !atEnd().
class RowSource {
public:
    virtual ~RowSource();
    virtual const std::vector<Column>& columns() const = 0;
    virtual bool atEnd() const = 0;
    virtual void next() = 0;

    virtual bool isNull(int column) const = 0;
    virtual double asFloat(int column) const = 0;
    virtual qint64 asInteger(int column) const = 0;
    /// Days since 30/12/1899 (also the spreadsheet's date serial).
    virtual double asDateTime(int column) const = 0;
    /// Plain text: numbers with the library's decimal separator and no
    /// thousands separator, dates "dd/mm/yyyy" with the time only when it is
    /// not midnight; empty for null.
    virtual QString text(int column) const = 0;
    /// Text as a grid shows it (after the field's display format).
    virtual QString displayText(int column) const { return text(column); }
    /// text() appended as UTF-8 (sources override it to skip the QString).
    virtual void appendUtf8(int column, std::string& out) const;
    /// displayText() appended as UTF-8.
    virtual void appendDisplayUtf8(int column, std::string& out) const;
};

/// Reads `dataSet` from its first row (`fromFirst`) or from the row it is on.
/// The dataset must be open; it is left positioned past its last row.
std::unique_ptr<RowSource> fromDataSet(vargo::db::DataSet& dataSet, bool fromFirst);

/// Runs `sql` (the library's dialect) on `connection` and streams its rows
/// without keeping them: for exports of results too large for a dataset.
/// Throws vargo::db::DatabaseError when the statement fails.
std::unique_ptr<RowSource> fromSql(vargo::db::Connection& connection, const QString& sql);

/// Raised by the writers; the message names the file and what failed.
class ExportError : public std::runtime_error {
public:
    explicit ExportError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

/// Spreadsheet with one cell per field by data type (numbers, integers,
/// dates as date serials, everything else as display text), the header row
/// of display names first. Only the columns `wanted` accepts take part
/// (all when empty); they fill consecutive columns from 0. The first sheet
/// is named `firstSheet`; `emptySheets` more empty sheets follow it, named
/// by the writer's default ("Sheet2", ...). Returns the rows written.
struct TypedSheetOptions {
    QString firstSheet = QStringLiteral("Relatório");
    int emptySheets = 1;
    std::function<bool(const Column&)> wanted;
};
qint64 writeTypedSheet(RowSource& rows, const QString& path, const TypedSheetOptions& options = {});

/// Spreadsheet in which each cell's type is sniffed from its text: a number
/// when the text reads as a number, a date when it reads as a date
/// "dd/mm/yyyy", else the text. Widths grow to the texts; the header row is
/// written with the first record, so an empty result gives a sheet without
/// header. `columnCount` 0 means every field; more than the fields there
/// are is refused. Returns the rows written.
qint64 writeSniffedSheet(RowSource& rows, const QString& path, int columnCount);

/// One entry of the CSV column map: the field and its column title.
struct CsvColumn {
    QString campo;
    QString descricao;
};
/// Reads the column map `[{"campo": ..., "descricao": ...}, ...]`. Throws
/// ExportError when the text is not a JSON array of objects, or when an
/// element lacks one of the two string members (then `missingMember` is
/// set, so the caller can tell the two faults apart).
std::vector<CsvColumn> parseCsvColumns(const QString& json, bool* missingMember = nullptr);

/// ";"-separated text, UTF-8 with a byte-order mark, lines ended by CR LF,
/// every field followed by ";" (the header too), ";" removed from values.
/// Columns whose field does not exist are skipped. Reads from the source's
/// current row to its end. Returns the data lines written.
qint64 writeCsv(RowSource& rows, const QString& path, const std::vector<CsvColumn>& map);

/// True for a text that reads as a date in the library's short format.
bool textIsDate(const QString& text, double* serial = nullptr);

} // namespace vargo::forms::exporta
