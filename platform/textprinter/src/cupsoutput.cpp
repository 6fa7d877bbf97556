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
    {
        const detail::PagePainter pages(job, options);
        const QSizeF grid = pages.gridSizeInches();
        const QSizeF paper(grid.width() + 2 * PdfMarginInches, grid.height() + 2 * PdfMarginInches);
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("vargo text printer"));
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(paper, QPageSize::Inch, QString(), QPageSize::ExactMatch),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer))
            throw TextPrinterError("text printer: cannot start the PDF pages of a print job");
        const double dpi = writer.resolution();
        const QPointF origin(PdfMarginInches * dpi, PdfMarginInches * dpi);
        bool first = true;
        for (int page = 0; page < job.pageCount(); ++page) {
            for (int sheet = 0; sheet < pages.sheetCount(page); ++sheet) {
                if (!first)
                    writer.newPage();
                first = false;
                pages.paint(painter, page, sheet, origin, dpi);
            }
        }
        if (!painter.end())
            throw TextPrinterError("text printer: cannot finish the PDF pages of a print job");
    }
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
