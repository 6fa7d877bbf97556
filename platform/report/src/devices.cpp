#include <vargo/report/pagepainter.h>
#include <vargo/report/report.h>

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

namespace vargo::report {

namespace {

bool isDefaultName(const QString& name)
{
    return name.isEmpty() || name.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool Report::printToPrinter(int currentPage)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!isDefaultName(pageSetup.printerName))
        printer.setPrinterName(pageSetup.printerName);
    const QSizeF size = pageSetup.pageSize();
    const bool landscape = size.width() > size.height();
    printer.setPageLayout(QPageLayout(
        QPageSize(landscape ? size.transposed() : size, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
        landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    printer.setFullPage(true);
    printer.setDocName(m_name);
    // The bin name has no portable mapping to a paper source: "Default"
    // leaves the printer's own choice, which is all the reports ask for.

    // The dialog comes before the run, so cancelling runs no event at all.
    const int knownPages = m_last ? m_last->pageCount() : 0;
    if (showPrintDialog) {
        printer.setFromTo(0, 0);
        bool accepted = false;
        if (printDialog) {
            accepted = printDialog(printer, knownPages);
        } else {
            QPrintDialog dialog(&printer);
            dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage
                              | QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
            dialog.setMinMax(1, knownPages > 0 ? knownPages : 9999);
            accepted = dialog.exec() == QDialog::Accepted;
        }
        if (!accepted)
            return false;
    }
    auto document = generate();
    int from = 0, to = 0;
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        from = printer.fromPage();
        to = printer.toPage();
        break;
    case QPrinter::CurrentPage:
        from = to = currentPage;
        break;
    default:
        break;
    }
    printDocument(*document, printer, from, to);
    return true;
}

void Report::printToPdf(const QString& fileName)
{
    auto document = generate();
    writePdf(*document, fileName);
}

} // namespace vargo::report
