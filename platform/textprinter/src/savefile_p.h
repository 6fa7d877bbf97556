#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace vargo::textprinter::detail {

// Writes a file through the staged writer (vargo/io/staged_file.h): a
// failure never leaves a partial file and keeps the earlier one.
// `what` names the output in error messages ("plain text", "PDF"...).
void saveAtomically(const QString& path, const char* what, const std::function<void(QIODevice&)>& write);
void saveAtomically(const QString& path, const char* what, const QByteArray& data);

// A device write that throws TextPrinterError when it comes up short.
void writeAll(QIODevice& device, const QByteArray& data, const char* what);

} // namespace vargo::textprinter::detail
