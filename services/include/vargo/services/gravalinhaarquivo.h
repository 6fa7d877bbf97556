#pragma once

#include <QString>
#include <QTextStream>

#include <stdexcept>

namespace vargo::db {
class DataSet;
}

namespace vargo::services {

// A write to a text file failed (disk full, device error). The message names
// the file and the system's reason. What was written before the failure stays.
class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(const QString& message);

    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

// Writes the fields of the query's current row, in field order, as one line of
// `file` (a text stream the caller opened for writing, in the encoding the
// caller chose), ended by CR LF.
//
// - Trimming (standard trim of each value text) is on when the separator is not
//   empty after the standard trim and mode is 1 or 9.
// - Mode 1 writes the separator first.
// - A value text is the field's value as text: empty for null, numbers in the
//   general number text (FloatToStr), dates in the short date form followed by
//   the time only when it is not midnight.
// - count > 0: fields 0 .. count-1, each followed by the separator, except that
//   mode 0 leaves the separator out after the last one.
// - count <= 0: fields 0, 1, 2 ... each followed by the separator, stopping
//   before the first field whose (untrimmed) value text is "#FIM#". Without such
//   a field the walk runs past the last field and the dataset's field-index
//   error (vargo::db::DatabaseError) is raised; the fields written before it
//   stay in the file.
//
// The line is flushed to the file as it ends, and a failed write raises
// EInOutError; whatever reached the file before stays there.
void GravaLinhaArquivo(db::DataSet& query, int count, const QString& separator, QTextStream& file, int mode);

} // namespace vargo::services
