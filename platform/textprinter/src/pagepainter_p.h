#pragma once

#include <string>

#include "vargo/textprinter/outputs.h"
#include "vargo/textprinter/pagelayout.h"

#include <QByteArray>
#include <QFont>
#include <QRawFont>
#include <QPointF>

#include <array>

class QPainter;

namespace vargo::textprinter::detail {

// Paints pages of a job at true geometry: line pitch from the job's lines per
// inch, each character cell exactly 1/cpi inch wide (twice that expanded).
// Liberation Mono (Courier metrics) is drawn at a fixed height and scaled
// horizontally to the cell, the way a dot-matrix head narrows condensed type
// without making it shorter.
class PagePainter {
public:
    PagePainter(const PrintJob& job, const PaintOptions& options);

    // Size of one sheet (the form's grid) in inches.
    QSizeF gridSizeInches() const;

    // Sheets a page takes. A page that runs on past the form's last line goes
    // on, as on continuous forms, on continuation sheets of the form's size:
    // sheet s (0-based) holds lines s*L+1 .. (s+1)*L of the page, L being the
    // form's line count.
    int sheetCount(int page) const;

    // Paints sheet `sheet` of `page` with the grid's top-left corner at
    // `origin` (device coordinates) on a device of `dotsPerInch`.
    void paint(QPainter& painter, int page, int sheet, QPointF origin, double dotsPerInch) const;

private:
    struct Face {
        QFont font;
        QRawFont raw; // the font's own glyphs: a fragment the font covers is drawn without shaping
        double advance = 0; // advance of one character at BaseSize, in font pixels
        double ascent = 0;
        double descent = 0;
    };
    const Face& face(AttributeSet attributes) const;

    static constexpr int BaseSize = 100; // font pixel size; the painter scales it

    const PrintJob& m_job;
    PaintOptions m_options;
    double m_emInches;
    mutable std::array<Face, 8> m_faces; // by bold | italic | underline
    mutable std::array<bool, 8> m_faceReady{};
};

// Draws the job's pages (each with its continuation sheets) as PDF into
// `device`: the PDF file and what a print queue receives are the same
// drawing. `target` names the output in error messages.
void drawPdf(QIODevice& device, const PrintJob& job, const PaintOptions& options, const std::string& target);
/// drawPdf's drawing with Qt's PDF writer, as Qt writes it.
void drawPdfPages(QIODevice& device, const PrintJob& job, const PaintOptions& options, const std::string& target);
/// The PDF with each embedded font subset named as one in its /BaseFont too
/// ("/BaseFont /QMAAAA+LiberationMono", as its descriptor's /FontName), the
/// cross-reference table shifted to match. A file it cannot read as Qt
/// writes it is returned as it is.
QByteArray markFontSubsets(const QByteArray& pdf);

} // namespace vargo::textprinter::detail
