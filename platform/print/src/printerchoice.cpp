#include "vargo/print/printerchoice.h"

#include <QPrinter>

namespace vargo::print {

bool printsToFile(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat;
}

JobSettings settingsFromDialog(const QPrinter& printer, int currentPage)
{
    JobSettings s;
    s.queue = printer.printerName();
    s.copies = printer.copyCount();
    s.collate = printer.collateCopies();
    s.title = printer.docName();
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        s.pages = printer.pageRanges();
        break;
    case QPrinter::CurrentPage:
        if (currentPage > 0)
            s.pages.addPage(currentPage);
        break;
    default:
        break;
    }
    return s;
}

} // namespace vargo::print
