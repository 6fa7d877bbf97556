#include "savefile_p.h"
#include "vargo/textprinter/textprintererror.h"

#include "vargo/io/staged_file.h"
#include "vargo/io/file_name.h"

#include <QIODevice>

namespace vargo::textprinter::detail {

namespace {
[[noreturn]] void fail(const char* what, const QString& path, const QString& reason)
{
    throw TextPrinterError(std::string("text printer: cannot write ") + what + " output to '"
                           + vargo::io::displayName(path).toStdString() + "': " + reason.toStdString());
}
} // namespace

void saveAtomically(const QString& path, const char* what, const std::function<void(QIODevice&)>& write)
{
    if (path.isEmpty())
        fail(what, path, QStringLiteral("no file name given"));
    try {
        vargo::io::writeAtomically(path, write);
    } catch (const vargo::io::WriteError& e) {
        fail(what, path, e.reason());
    }
}

void saveAtomically(const QString& path, const char* what, const QByteArray& data)
{
    saveAtomically(path, what, [&](QIODevice& d) { writeAll(d, data, what); });
}

void writeAll(QIODevice& device, const QByteArray& data, const char* what)
{
    if (!device.isWritable())
        throw TextPrinterError(std::string("text printer: ") + what + " output device is not open for writing");
    if (device.write(data) != data.size())
        throw TextPrinterError(std::string("text printer: writing ") + what
                               + " output failed: " + device.errorString().toStdString());
}

} // namespace vargo::textprinter::detail
