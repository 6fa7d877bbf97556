#pragma once

#include "vargo/textprinter/printjob.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <functional>

class QIODevice;
class QPrinter;
class QWidget;

namespace vargo::textprinter {

// ---- Plain text ------------------------------------------------------------
// One character per column whatever the request's pitch: every page is
// geometry.lines lines, each ended by LF with trailing blanks trimmed (a page
// with requests below the form's last line runs on: its extra lines follow on
// the same page, down to the lowest one printed); a text at
// column c starts at character c; later requests overwrite earlier characters;
// characters past the last column are cut. Every page after the first begins
// with a form feed. Encoded as UTF-8.
QString renderPlainText(const PrintJob& job);
// Writes renderPlainText atomically; throws TextPrinterError naming the path.
void writePlainTextFile(const PrintJob& job, const QString& path);

// ---- ESC/P ------------------------------------------------------------------
// Raw stream for Epson-compatible dot-matrix printers on continuous forms.
// Lines below the form's last line are fed like any other, so they land on
// the next form of the paper; the form feed after the page then moves on to
// the top of the form after that.
// Characters are sent in code page 850 (the one Brazilian installations set on
// their printers; it has every Portuguese accented letter); characters it lacks
// go out as '?'.
QByteArray renderEscP(const PrintJob& job);
// To an open, writable device; throws TextPrinterError when a write fails.
void writeEscP(const PrintJob& job, QIODevice& device);
// To a file, atomically; throws TextPrinterError naming the path.
void writeEscPFile(const PrintJob& job, const QString& path);

// ---- Painted outputs (need a QGuiApplication) --------------------------------
struct PaintOptions {
    QColor letterColor = Qt::black;
};

// Page size of the PDF output: the grid plus this margin on every side.
inline constexpr double PdfMarginInches = 0.25;

// PDF at true geometry, one PDF page per sheet, text kept as text; written
// atomically, throws TextPrinterError naming the path. A job page is one
// sheet of the form's size, followed by continuation sheets of the same size
// when it runs on past the form's last line (lines L+1..2L on the first
// continuation, and so on), as the page comes out of a dot-matrix printer on
// continuous forms.
void writePdfFile(const PrintJob& job, const QString& path, const PaintOptions& options = {});

// Sends every page to `printer` at true geometry from the top-left corner of
// its printable area, each continuation sheet (as for PDF) on a printer page
// of its own, or only the printer's page range when one is set
// (QPrinter::PageRange, 1-based from/to, counted in job pages). `progress`, when set, is called before
// each page with (pages sent so far, pages to send) and once more at the end;
// it returns false to cancel. Returns false when
// cancelled (the printer job is aborted) and throws TextPrinterError when the
// printer cannot be started.
bool printPages(const PrintJob& job, QPrinter& printer, const PaintOptions& options = {},
                const std::function<bool(int, int)>& progress = {});

// As printPages, showing a QProgressDialog (parented to `parent`) while the
// pages are sent; its Cancel button aborts the printer job.
bool printPagesWithProgress(const PrintJob& job, QPrinter& printer, const PaintOptions& options, QWidget* parent);

} // namespace vargo::textprinter
