#pragma once

#include <vargo/report/document.h>

#include <vector>

class QIODevice;

namespace vargo::report::pdf {

// Writes the pages `pages` (0-based, in that order) of a document as a PDF
// file into `device`, page by page as they are read back from the document:
// each page's content goes out when drawn, fonts (the used glyphs only) and
// the page tree at the end. A text is one run of glyphs placed by the font's
// own widths; it looks as QPainter::drawText draws it in its box. Throws
// File::WriteFailed when the device refuses a write.
void writeDocument(QIODevice& device, const Document& document, const std::vector<int>& pages, int compressionLevel);

} // namespace vargo::report::pdf
