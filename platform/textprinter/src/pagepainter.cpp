#include "pagepainter_p.h"

#include <QFontMetricsF>
#include <QGlyphRun>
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
        f.raw = QRawFont::fromFont(f.font);
        f.descent = fm.descent();
        m_faceReady[static_cast<std::size_t>(key)] = true;
    }
    return f;
}

namespace {

// One fragment at the origin. Monospaced type needs no shaping: when the font
// has a glyph for every character (no fallback font, no combining marks) and
// no underline is drawn, the glyphs go out with their own advances, as the
// text layout would place them, without laying the text out first (the text
// layout is most of the cost of a page). Anything else is drawn as text.
void drawFragment(QPainter& painter, const QRawFont& raw, const QFont& font, const QString& text)
{
    if (raw.isValid() && !font.underline() && !font.strikeOut()) {
        const QList<quint32> glyphs = raw.glyphIndexesForString(text);
        bool plain = glyphs.size() == text.size();
        for (qsizetype i = 0; plain && i < glyphs.size(); ++i)
            plain = glyphs[i] != 0 && text[i].unicode() >= 0x20 && !text[i].isMark() && !text[i].isSurrogate();
        if (plain) {
            const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::SeparateAdvances);
            QList<QPointF> positions;
            positions.reserve(glyphs.size());
            QPointF at(0, 0);
            for (const QPointF& advance : advances) {
                positions.append(at);
                at += advance;
            }
            QGlyphRun run;
            run.setRawFont(raw);
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            painter.drawGlyphRun(QPointF(0, 0), run);
            return;
        }
    }
    painter.drawText(QPointF(0, 0), text);
}

} // namespace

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
        drawFragment(painter, fc.raw, fc.font, f.text);
        painter.restore();
    }
    painter.restore();
}

} // namespace vargo::textprinter::detail
