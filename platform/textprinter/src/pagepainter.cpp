#include "pagepainter_p.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace vargo::textprinter::detail {

PagePainter::PagePainter(const PrintJob& job, const PaintOptions& options) : m_job(job), m_options(options)
{
    // Type height: nine tenths of the line pitch, at most 10.8 pt (the body of
    // 10-cpi pica type): 10.8 pt at 6 lines per inch, 8.1 pt at 8.
    const double linePitch = 1.0 / job.geometry().linesPerInch;
    m_emInches = std::min(0.9 * linePitch, 10.8 / 72.0);
}

QSizeF PagePainter::gridSizeInches() const
{
    const PageGeometry& g = m_job.geometry();
    return QSizeF(double(gridWidth(g)) / UnitsPerInch, double(g.lines) / g.linesPerInch);
}

int PagePainter::sheetCount(int page) const
{
    const int lines = m_job.geometry().lines;
    return std::max(1, (m_job.lineCount(page) + lines - 1) / lines);
}

const PagePainter::Face& PagePainter::face(AttributeSet attributes) const
{
    const int key = (attributes & Bold ? 1 : 0) | (attributes & Italic ? 2 : 0) | (attributes & Underline ? 4 : 0);
    Face& f = m_faces[static_cast<std::size_t>(key)];
    if (!m_faceReady[static_cast<std::size_t>(key)]) {
        f.font = QFont(QStringLiteral("Liberation Mono"));
        f.font.setStyleHint(QFont::TypeWriter, QFont::PreferOutline);
        f.font.setFixedPitch(true);
        f.font.setHintingPreference(QFont::PreferNoHinting);
        f.font.setKerning(false);
        f.font.setPixelSize(BaseSize);
        f.font.setBold(key & 1);
        f.font.setItalic(key & 2);
        f.font.setUnderline(key & 4);
        const QFontMetricsF fm(f.font);
        f.advance = fm.horizontalAdvance(QLatin1Char('M'));
        if (f.advance <= 0)
            f.advance = 0.6 * BaseSize;
        f.ascent = fm.ascent();
        f.descent = fm.descent();
        m_faceReady[static_cast<std::size_t>(key)] = true;
    }
    return f;
}

void PagePainter::paint(QPainter& painter, int page, int sheet, QPointF origin, double dpi) const
{
    const PageGeometry& g = m_job.geometry();
    const int firstLine = sheet * g.lines + 1;
    const int lastLine = firstLine + g.lines - 1;
    const double lineHeight = dpi / g.linesPerInch;
    const double unit = dpi / UnitsPerInch;
    const double emPixels = m_emInches * dpi;

    painter.save();
    painter.setPen(m_options.letterColor);
    for (const Fragment& f : layoutPage(m_job, page)) {
        if (f.line < firstLine || f.line > lastLine)
            continue;
        const Face& fc = face(f.attributes);
        const double sy = emPixels / BaseSize;
        const double sx = f.cellWidth * unit / fc.advance;
        // Centre the type's body in the line.
        const double body = (fc.ascent + fc.descent) * sy;
        const double baseline = origin.y() + (f.line - firstLine) * lineHeight + (lineHeight - body) / 2 + fc.ascent * sy;
        painter.save();
        painter.translate(origin.x() + f.x * unit, baseline);
        painter.scale(sx, sy);
        painter.setFont(fc.font);
        painter.drawText(QPointF(0, 0), f.text);
        painter.restore();
    }
    painter.restore();
}

} // namespace vargo::textprinter::detail
