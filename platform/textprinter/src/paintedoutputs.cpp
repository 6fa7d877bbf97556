#include "pagepainter_p.h"
#include "savefile_p.h"
#include "vargo/textprinter/outputs.h"
#include "vargo/textprinter/textprintererror.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProgressDialog>

#include <algorithm>

namespace vargo::textprinter {

namespace detail {

void drawPdf(QIODevice& device, const PrintJob& job, const PaintOptions& options, const std::string& target)
{
    const PagePainter pages(job, options);
    const QSizeF grid = pages.gridSizeInches();
    // The PDF page is the form itself plus a margin, so the grid keeps its
    // true size whatever paper it is later printed on.
    const QSizeF paper(grid.width() + 2 * PdfMarginInches, grid.height() + 2 * PdfMarginInches);
    QPdfWriter writer(&device);
    writer.setCreator(QStringLiteral("vargo text printer"));
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(paper, QPageSize::Inch, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer))
        throw TextPrinterError("text printer: cannot start " + target);
    const double dpi = writer.resolution();
    const QPointF origin(PdfMarginInches * dpi, PdfMarginInches * dpi);
    // A page that runs on past the form's last line goes on continuation
    // sheets of the same size rather than on one taller PDF page: the
    // file prints on the same paper as the form, and its sheets are the
    // ones a dot-matrix printer feeds out for that page on continuous forms.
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
        throw TextPrinterError("text printer: cannot finish " + target);
}

} // namespace detail

void writePdfFile(const PrintJob& job, const QString& path, const PaintOptions& options)
{
    detail::saveAtomically(path, "PDF", [&](QIODevice& device) {
        detail::drawPdf(device, job, options, "PDF output to '" + path.toStdString() + "'");
    });
}

bool printPages(const PrintJob& job, QPrinter& printer, const PaintOptions& options,
                const std::function<bool(int, int)>& progress)
{
    printer.setPageOrientation(job.geometry().orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                                    : QPageLayout::Portrait);
    const detail::PagePainter pages(job, options);
    QPainter painter;
    if (!painter.begin(&printer))
        throw TextPrinterError("text printer: cannot start printing on '" + printer.printerName().toStdString() + "'");
    // A page range chosen in the print dialog limits what is sent.
    int first = 0;
    int last = job.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::min(printer.fromPage(), job.pageCount()) - 1;
        last = std::clamp(printer.toPage(), first + 1, job.pageCount()) - 1;
    }
    const int count = last - first + 1;
    const double dpi = printer.resolution();
    for (int page = first; page <= last; ++page) {
        if (progress && !progress(page - first, count)) {
            printer.abort();
            painter.end();
            return false;
        }
        for (int sheet = 0; sheet < pages.sheetCount(page); ++sheet) {
            if (page > first || sheet > 0)
                printer.newPage();
            pages.paint(painter, page, sheet, QPointF(0, 0), dpi);
        }
    }
    if (progress)
        progress(count, count);
    painter.end();
    return true;
}

bool printPagesWithProgress(const PrintJob& job, QPrinter& printer, const PaintOptions& options, QWidget* parent)
{
    QProgressDialog dialog(parent);
    dialog.setWindowTitle(QCoreApplication::translate("vargo::textprinter::TRDprint", "Impressão"));
    dialog.setCancelButtonText(QCoreApplication::translate("vargo::textprinter::TRDprint", "Cancelar"));
    dialog.setRange(0, job.pageCount());
    dialog.setMinimumDuration(0);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    return printPages(job, printer, options, [&](int page, int count) {
        dialog.setLabelText(page < count
                                ? QCoreApplication::translate("vargo::textprinter::TRDprint", "Enviando página %1 de %2...")
                                      .arg(page + 1)
                                      .arg(count)
                                : QCoreApplication::translate("vargo::textprinter::TRDprint", "Impressão concluída"));
        dialog.setValue(page);
        QCoreApplication::processEvents();
        return !dialog.wasCanceled();
    });
}

} // namespace vargo::textprinter
