#include "vargo/textprinter/cupsoutput.h"
#include "pagepainter_p.h"
#include "vargo/textprinter/textprintererror.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSettings>

#include <optional>

namespace vargo::textprinter {

namespace {

QSettings printerSettings()
{
    return QSettings(QStringLiteral("vargo"), QStringLiteral("textprinter"));
}

constexpr char PrinterKey[] = "printer/queue";

} // namespace

PrintJob pagesOf(const PrintJob& job, const std::vector<int>& pages)
{
    PrintJob out(job.geometry());
    bool first = true;
    for (int page : pages) {
        if (!first)
            out.newPage();
        first = false;
        // Stored attribute sets are resolved (they name their pitch), so each
        // request is kept exactly as it was.
        for (const PrintRequest& r : job.requests(page))
            out.print(r.line, r.column, job.text(r), r.attributes);
    }
    return out;
}

QByteArray renderPdf(const PrintJob& job, const PaintOptions& options)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    detail::drawPdf(buffer, job, options, "the PDF pages of a print job");
    return bytes;
}

print::SubmittedJob printToQueue(const PrintJob& job, const print::JobSettings& settings, const PaintOptions& options)
{
    try {
        const print::QueueInfo queue = print::readyQueue(settings.queue);
        const std::vector<int> selected = print::selectPages(settings.pages, job.pageCount());
        std::optional<PrintJob> only;
        if (!settings.pages.isEmpty())
            only = pagesOf(job, selected);
        const PrintJob& chosen = only ? *only : job;
        if (queue.raw)
            return print::submit(queue, renderEscP(chosen), print::RawFormat, settings, chosen.pageCount());
        return print::submit(queue, renderPdf(chosen, options), print::PdfFormat, settings, chosen.pageCount());
    } catch (const print::PrintError& e) {
        throw TextPrinterError("text printer: " + e.message().toStdString());
    }
}

QString rememberedPrinter()
{
    return printerSettings().value(QLatin1String(PrinterKey)).toString();
}

void rememberPrinter(const QString& queue)
{
    QSettings s = printerSettings();
    s.setValue(QLatin1String(PrinterKey), queue);
    s.sync();
}

} // namespace vargo::textprinter
