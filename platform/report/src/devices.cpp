#include <vargo/print/printerchoice.h>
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
    m_lastPrintJob.reset();
    QPrinter printer(QPrinter::HighResolution);
    if (!isDefaultName(pageSetup.printerName))
        printer.setPrinterName(pageSetup.printerName);
    const QSizeF size = pageSetup.pageSize();
    const bool landscape = size.width() > size.height();
    printer.setPageLayout(
        QPageLayout(QPageSize(landscape ? size.transposed() : size, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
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
    if (!print::printsToFile(printer)) {
        // A print queue: the pages go to CUPS as PDF, drawn as for the PDF file.
        print::JobSettings settings = print::settingsFromDialog(printer, currentPage);
        if (settings.title.isEmpty())
            settings.title = m_name;
        m_lastPrintJob = printDocumentToQueue(*document, settings);
        return true;
    }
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

print::SubmittedJob Report::printToQueue(const print::JobSettings& settings)
{
    m_lastPrintJob.reset();
    auto document = generate();
    print::JobSettings s = settings;
    if (s.title.isEmpty())
        s.title = m_name;
    m_lastPrintJob = printDocumentToQueue(*document, s);
    return *m_lastPrintJob;
}

void Report::printToPdf(const QString& fileName)
{
    auto document = generate();
    writePdf(*document, fileName);
}

} // namespace vargo::report
