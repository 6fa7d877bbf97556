#pragma once

#include <vargo/print/printqueue.h>
#include <vargo/report/document.h>

#include <QByteArray>

#include <vector>

class QPainter;
class QPrinter;

namespace vargo::report {

// Draws page `pageIndex` (0-based) of a document. The painter's coordinate
// system must be in millimetres with the origin at the paper's top-left corner.
void paintPage(QPainter& painter, const Document& document, int pageIndex);

// Writes the document as a PDF file. The file is written beside its final
// name and renamed into place, so a failure leaves no partial file; failures
// raise ReportError naming the file.
void writePdf(const Document& document, const QString& fileName);

// Prints pages fromPage..toPage (1-based, inclusive; 0 = all) on an open-able printer.
void printDocument(const Document& document, QPrinter& printer, int fromPage = 0, int toPage = 0);

// The pages `pages` (0-based, in that order) as a PDF document, drawn as
// writePdf draws them (page numbers stay those of the whole document).
QByteArray renderPdf(const Document& document, const std::vector<int>& pages);

// Prints the pages `settings` selects (all when none) as one PDF job on the
// CUPS queue it names (CUPS's default destination when none), with its
// copies. A raw queue (no driver: its device gets the bytes untouched) is
// refused, since it cannot print PDF pages. Throws ReportError naming the
// report, the queue and CUPS's reason; nothing is sent then.
print::SubmittedJob printDocumentToQueue(const Document& document, const print::JobSettings& settings);

} // namespace vargo::report
