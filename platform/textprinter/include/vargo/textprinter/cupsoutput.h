#pragma once
// Printing a job on a CUPS print queue. The way is chosen per queue: a raw
// queue (a dot-matrix printer, a JetDirect socket:// device) gets the job's
// ESC/P stream, byte for byte what writeEscPFile writes; any other queue gets
// the pages as PDF, drawn as writePdfFile draws them, for its driver.

#include "vargo/print/printqueue.h"
#include "vargo/textprinter/outputs.h"
#include "vargo/textprinter/printjob.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace vargo::textprinter {

// Prints the pages `settings` selects (every page when it selects none) as
// one job on the queue it names (CUPS's default destination when it names
// none), with its copies. Everything is rendered before the scheduler is
// contacted, so a job is sent whole or not at all. Throws TextPrinterError
// with the queue and CUPS's reason: a queue that does not exist or is
// stopped, a scheduler that cannot be reached, a job CUPS refuses, a page
// range past the job's pages.
print::SubmittedJob printToQueue(const PrintJob& job, const print::JobSettings& settings, const PaintOptions& options = {});

// A job holding only `pages` (0-based, in that order) of `job`, with the same
// geometry; each page keeps its requests as they were made.
PrintJob pagesOf(const PrintJob& job, const std::vector<int>& pages);

// The PDF document of `job`'s pages, each one sheet of the form's size (plus
// its continuation sheets), as writePdfFile draws them.
QByteArray renderPdf(const PrintJob& job, const PaintOptions& options = {});

// The queue the text printer last printed on from a print dialog on this
// machine (Qt settings, organisation "vargo", application "textprinter");
// empty when none was chosen yet.
QString rememberedPrinter();
void rememberPrinter(const QString& queue);

} // namespace vargo::textprinter
