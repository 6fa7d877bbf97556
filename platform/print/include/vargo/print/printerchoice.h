#pragma once
// A print dialog's choices, read off the QPrinter it was shown on, as the
// settings of a CUPS job: the windows' Print buttons print through these.

#include "vargo/print/printqueue.h"

class QPrinter;

namespace vargo::print {

// True when the dialog chose printing into a file (Qt's PDF output) rather
// than on a print queue.
bool printsToFile(const QPrinter& printer);

// The queue (the printer's name; empty for CUPS's default), copies, collation,
// page range and document name left on `printer`. A "current page" choice
// selects `currentPage` (1-based); without one (0) it prints every page.
JobSettings settingsFromDialog(const QPrinter& printer, int currentPage = 0);

} // namespace vargo::print
