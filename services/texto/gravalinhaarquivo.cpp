#include "vargo/services/gravalinhaarquivo.h"

#include "vargo/db/dataset.h"
#include "vargo/format/datetime.h"
#include "vargo/format/numbers.h"

#include <QFileDevice>

namespace vargo::services {

namespace {

const QString kEndMarker = QStringLiteral("#FIM#");

QString standardTrim(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

// The field's value as text, in the library's number and date forms whatever
// text conversions the database layer has been given.
QString valueText(const db::Field& field)
{
    if (field.isNull())
        return QString();
    switch (field.dataType()) {
    case db::FieldType::Float:
        return FloatToStr(field.asFloat());
    case db::FieldType::Date:
    case db::FieldType::DateTime:
        return DateTimeToStr(field.asDateTime());
    default:
        return field.asString();
    }
}

QString deviceName(const QTextStream& file)
{
    if (const auto* fd = qobject_cast<const QFileDevice*>(file.device()))
        return fd->fileName();
    return QStringLiteral("(text stream)");
}

// Pushes what the stream holds to the file and raises EInOutError when the
// stream could not write (now or at an earlier write).
void flushChecked(QTextStream& file)
{
    file.flush();
    if (file.status() != QTextStream::WriteFailed)
        return;
    const QString reason = file.device() ? file.device()->errorString() : QStringLiteral("no device");
    throw EInOutError(QStringLiteral("I/O error writing to '%1': %2").arg(deviceName(file), reason));
}

} // namespace

EInOutError::EInOutError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message)
{
}

void GravaLinhaArquivo(db::DataSet& query, int count, const QString& separator, QTextStream& file, int mode)
{
    const bool trim = !standardTrim(separator).isEmpty() && (mode == 1 || mode == 9);
    try {
        if (mode == 1)
            file << separator;
        if (count > 0) {
            for (int i = 0; i < count; ++i) {
                const QString text = valueText(query.field(i));
                file << (trim ? standardTrim(text) : text);
                if (mode != 0 || i < count - 1)
                    file << separator;
            }
        } else {
            for (int i = 0;; ++i) {
                const QString text = valueText(query.field(i));
                if (text == kEndMarker)
                    break;
                file << (trim ? standardTrim(text) : text) << separator;
            }
        }
    } catch (...) {
        // The fields passed stay in the file, as they would have had the
        // line been written field by field.
        file.flush();
        throw;
    }
    // The system's text files end their lines with CR LF.
    file << "\r\n";
    flushChecked(file);
}

} // namespace vargo::services
