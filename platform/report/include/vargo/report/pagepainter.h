#pragma once

#include <vargo/report/document.h>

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

} // namespace vargo::report
