#include "pdf_document.h"

#include "pdf_file.h"
#include "pdf_font.h"
#include "report_p.h"

#include <QBuffer>
#include <QDateTime>
#include <QPageSize>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace vargo::report::pdf {

namespace {

// Page contents are written in points (a dot of the layout is 1/720 inch, a
// tenth of a point), from the page's bottom-left corner.
constexpr double kPointsPerDot = 0.1;
constexpr double kPointsPerMm = 72.0 / 25.4;

// A report font as drawn: its embedded font file and its metrics at its size,
// in dots, as Qt's text layout gives them.
struct StyleFont {
    EmbeddedFont* font = nullptr; // null: the font has no TrueType outlines
    QFont qfont;
    QRawFont raw;
    double size = 10; // points
    double ascent = 0;
    double descent = 0;
    double underlinePosition = 0;
    double lineThickness = 0;
    bool underline = false;
    QRgb color = 0xff000000;
    std::vector<float> advances; // by glyph, dots; < 0 not measured yet

    double advance(std::uint16_t glyph)
    {
        if (glyph >= advances.size())
            advances.resize(glyph + 1u, -1.0f);
        float& a = advances[glyph];
        if (a < 0) {
            const quint32 g = glyph;
            QPointF adv;
            raw.advancesForGlyphIndexes(&g, &adv, 1, QRawFont::UseDesignMetrics);
            a = static_cast<float>(adv.x());
        }
        return a;
    }
};

void appendColor(std::string& out, QRgb rgb, const char* op)
{
    appendNumber(out, qRed(rgb) / 255.0);
    out += ' ';
    appendNumber(out, qGreen(rgb) / 255.0);
    out += ' ';
    appendNumber(out, qBlue(rgb) / 255.0);
    out += ' ';
    out += op;
    out += '\n';
}

void appendHexGlyph(std::string& out, std::uint16_t g)
{
    static const char hex[] = "0123456789ABCDEF";
    out += hex[(g >> 12) & 15];
    out += hex[(g >> 8) & 15];
    out += hex[(g >> 4) & 15];
    out += hex[g & 15];
}

// The text QPainter::drawText draws on one line: line breaks and tabs become
// blanks, and only the first of several length variants (split by U+009C)
// is drawn.
QString singleLine(QString text)
{
    const qsizetype variant = text.indexOf(QChar(0x9c));
    if (variant >= 0)
        text.truncate(variant);
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

class Writer {
public:
    Writer(QIODevice& device, const Document& document, int level) : m_file(device, level), m_document(document)
    {
        const bool landscape = document.pageSize.width() > document.pageSize.height();
        const QSizeF portrait = landscape ? document.pageSize.transposed() : document.pageSize;
        QSize points = QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch).sizePoints();
        if (landscape)
            points.transpose();
        m_width = std::max(1, points.width());
        m_height = std::max(1, points.height());
        m_pagesObject = m_file.reserve();
        m_resourcesObject = m_file.reserve();
        m_styles.resize(document.fonts.size());
        m_images.resize(document.images.size());
    }

    void page(int pageIndex)
    {
        m_content.clear();
        m_fill = 0xff000000;
        m_stroke = 0xff000000;
        m_lineWidth = 1;
        m_cap = 0;
        m_join = 0;
        m_textFont = nullptr;
        m_textSize = 0;
        const Page page = m_document.page(pageIndex);
        for (const Primitive& item : page.items) {
            if (item.flags & Primitive::Hidden)
                continue;
            switch (item.kind) {
            case Primitive::Kind::Text:
                text(item, m_document.textOf(item, pageIndex));
                break;
            case Primitive::Kind::Line:
                line(item);
                break;
            case Primitive::Kind::Rect:
                rect(item);
                break;
            case Primitive::Kind::Image:
                image(item);
                break;
            }
        }
        const int contents = m_file.reserve();
        const int pageObject = m_file.reserve();
        m_file.stream(contents, {}, m_content);
        std::string body = "<< /Type /Page /Parent ";
        appendInt(body, m_pagesObject);
        body += " 0 R /MediaBox [0 0 ";
        appendInt(body, m_width);
        body += ' ';
        appendInt(body, m_height);
        body += "] /Resources ";
        appendInt(body, m_resourcesObject);
        body += " 0 R /Contents ";
        appendInt(body, contents);
        body += " 0 R >>";
        m_file.object(pageObject, body);
        m_pageObjects.push_back(pageObject);
    }

    void finish()
    {
        std::string body = "<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font <<";
        for (const auto& f : m_fonts) {
            if (!f.second)
                continue;
            body += ' ';
            appendName(body, f.second->resourceName());
            body += ' ';
            appendInt(body, f.second->objectNumber());
            body += " 0 R";
        }
        body += " >> /XObject <<";
        for (size_t i = 0; i < m_images.size(); ++i) {
            if (m_images[i] <= 0)
                continue;
            body += " /Im";
            appendInt(body, static_cast<long long>(i));
            body += ' ';
            appendInt(body, m_images[i]);
            body += " 0 R";
        }
        body += " >> >>";
        m_file.object(m_resourcesObject, body);
        for (const auto& f : m_fonts) {
            if (f.second)
                f.second->write(m_file);
        }

        body = "<< /Type /Pages /Count ";
        appendInt(body, static_cast<long long>(m_pageObjects.size()));
        body += " /Kids [";
        for (size_t i = 0; i < m_pageObjects.size(); ++i) {
            if (i)
                body += (i % 16) ? " " : "\n";
            appendInt(body, m_pageObjects[i]);
            body += " 0 R";
        }
        body += "] >>";
        m_file.object(m_pagesObject, body);

        const int catalog = m_file.reserve();
        body = "<< /Type /Catalog /Pages ";
        appendInt(body, m_pagesObject);
        body += " 0 R >>";
        m_file.object(catalog, body);

        const int info = m_file.reserve();
        body = "<< /Title ";
        appendTextString(body, m_document.title);
        body += " /Creator (Vargo) /Producer (Vargo) /CreationDate (D:";
        const QDateTime now = QDateTime::currentDateTime();
        body += now.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString();
        const int offset = now.offsetFromUtc();
        if (offset == 0)
            body += 'Z';
        else {
            char zone[16];
            std::snprintf(zone, sizeof zone, "%c%02d'%02d'", offset < 0 ? '-' : '+', std::abs(offset) / 3600,
                          std::abs(offset) / 60 % 60);
            body += zone;
        }
        body += ") >>";
        m_file.object(info, body);
        m_file.finish(catalog, info);
    }

private:
    double px(double dots) const { return dots * kPointsPerDot; }
    double py(double dots) const { return m_height - dots * kPointsPerDot; }

    EmbeddedFont* embedded(const QRawFont& raw)
    {
        const QString key = raw.familyName() + QLatin1Char('\n') + raw.styleName() + QLatin1Char('\n')
            + QString::number(raw.weight()) + QLatin1Char('\n') + QString::number(int(raw.style()));
        auto it = m_fonts.find(key);
        if (it == m_fonts.end())
            it = m_fonts.emplace(key, EmbeddedFont::fromRawFont(raw, m_file, static_cast<int>(m_fonts.size()) + 1)).first;
        return it->second.get();
    }

    StyleFont& style(int index)
    {
        std::unique_ptr<StyleFont>& s = m_styles[static_cast<size_t>(index)];
        if (!s) {
            s = std::make_unique<StyleFont>();
            const FontStyle& fs = m_document.fonts[static_cast<size_t>(index)];
            s->qfont = qtFontFor(fs);
            s->raw = QRawFont::fromFont(s->qfont);
            s->font = embedded(s->raw);
            s->size = s->raw.pixelSize() * kPointsPerDot;
            s->ascent = s->raw.ascent();
            s->descent = s->raw.descent();
            s->underlinePosition = s->raw.underlinePosition();
            s->lineThickness = s->raw.lineThickness();
            s->underline = fs.underline;
            s->color = fs.color.rgba();
        }
        return *s;
    }

    void setFill(QRgb rgb)
    {
        if ((rgb & 0xffffff) == (m_fill & 0xffffff))
            return;
        m_fill = rgb;
        appendColor(m_content, rgb, "rg");
    }

    void setStroke(QRgb rgb, double width, int cap, int join)
    {
        if ((rgb & 0xffffff) != (m_stroke & 0xffffff)) {
            m_stroke = rgb;
            appendColor(m_content, rgb, "RG");
        }
        if (width != m_lineWidth) {
            m_lineWidth = width;
            appendNumber(m_content, width);
            m_content += " w\n";
        }
        if (cap != m_cap) {
            m_cap = cap;
            appendInt(m_content, cap);
            m_content += " J\n";
        }
        if (join != m_join) {
            m_join = join;
            appendInt(m_content, join);
            m_content += " j\n";
        }
    }

    // Saving and restoring the graphics state (around a clip) forgets what
    // was set inside.
    void restore(QRgb fill, QRgb stroke, double width, int cap, int join)
    {
        m_content += "Q\n";
        m_fill = fill;
        m_stroke = stroke;
        m_lineWidth = width;
        m_cap = cap;
        m_join = join;
        m_textFont = nullptr;
    }

    void setTextFont(const EmbeddedFont* font, double size)
    {
        if (font == m_textFont && size == m_textSize)
            return;
        m_textFont = font;
        m_textSize = size;
        appendName(m_content, font->resourceName());
        m_content += ' ';
        appendNumber(m_content, size);
        m_content += " Tf ";
    }

    // Laid out like QPainter::drawText(box, align | AlignTop | TextSingleLine):
    // one line at the box's top, moved right or centred in it, clipped to the
    // box only when it does not fit.
    void text(const Primitive& item, const QString& raw)
    {
        if (item.index < 0 || item.index >= static_cast<int>(m_styles.size()))
            return;
        const QString text = singleLine(raw);
        if (text.isEmpty())
            return;
        StyleFont& s = style(item.index);
        const QRectF box(item.rect.x() * kDotsPerMm, item.rect.y() * kDotsPerMm, item.rect.width() * kDotsPerMm,
                         item.rect.height() * kDotsPerMm);

        // Glyphs from the font's own character map, as Qt shapes a text of
        // this font (no kerning, no ligatures in the fonts the reports use);
        // anything else is laid out by Qt.
        m_glyphs.clear();
        double width = 0;
        bool simple = s.font != nullptr;
        for (qsizetype i = 0; simple && i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.unicode() >= 0x7f) {
                const auto cat = c.category();
                if (c.isSurrogate() || cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining
                    || cat == QChar::Mark_Enclosing || cat == QChar::Other_Format || cat == QChar::Other_Control) {
                    simple = false;
                    break;
                }
            } else if (c.unicode() < 0x20) {
                simple = false;
                break;
            }
            const std::uint16_t g = s.font->glyph(c.unicode());
            if (g == 0) {
                simple = false;
                break;
            }
            m_glyphs.push_back(g);
            width += s.advance(g);
        }
        if (!simple) {
            laidOutText(item, s, box, text);
            return;
        }

        const double height = s.ascent + s.descent;
        double x = 0;
        if (item.align == 2)
            x = box.width() - width;
        else if (item.align == 1)
            x = (box.width() - width) / 2;
        const bool clip = !box.contains(QRectF(box.x() + x, box.y(), width, height));
        const QRgb fill = m_fill, stroke = m_stroke;
        const double lineWidth = m_lineWidth;
        const int cap = m_cap, join = m_join;
        if (clip)
            beginClip(box);
        setFill(s.color);
        m_content += "BT ";
        setTextFont(s.font, s.size);
        const double left = box.x() + x;
        const double baseline = box.y() + s.ascent;
        appendNumber(m_content, px(left));
        m_content += ' ';
        appendNumber(m_content, py(baseline));
        m_content += " Td ";
        glyphRun(s, text);
        if (s.underline)
            underline(s, left, baseline, width);
        if (clip)
            restore(fill, stroke, lineWidth, cap, join);
    }

    // The glyphs of a text in one string, each where Qt's layout puts it. The
    // file's widths are whole thousandths of the font size, as text
    // extraction has always seen them, and Qt's advances are not (they are
    // rounded to 1/64 of a dot at each size): where the two part by
    // kShiftFrom the string carries a small shift (TJ) that puts the glyph
    // back in place. Text extraction with layout (pdftotext -layout) reads
    // the same columns as from Qt's files only with both in place: on the
    // analytic commission report a tolerance of 0.5 thousandths moved words
    // by a column on 31 of 1,886 pages, 0.1 on none.
    static constexpr long long kShiftFrom = 50; // millionths of the font size
    void glyphRun(StyleFont& s, const QString& text)
    {
        const double fontDots = s.size / kPointsPerDot;
        double drawn = 0; // where the file's widths put the next glyph, in thousandths
        double wanted = 0; // where Qt puts it
        const size_t start = m_content.size();
        bool shifted = false;
        m_content += "[<";
        for (qsizetype i = 0; i < text.size(); ++i) {
            const std::uint16_t g = m_glyphs[static_cast<size_t>(i)];
            if (!s.font->isUsed(g))
                s.font->use(g, QStringView(text).mid(i, 1));
            const long long shift = std::llround((drawn - wanted) * 1000.0);
            if (std::abs(shift) >= kShiftFrom) {
                m_content += "> ";
                appendNumber(m_content, shift / 1000.0);
                m_content += " <";
                drawn -= shift / 1000.0;
                shifted = true;
            }
            appendHexGlyph(m_content, g);
            drawn += s.font->width(g);
            wanted += s.advance(g) * 1000.0 / fontDots;
        }
        if (shifted)
            m_content += ">] TJ ET\n";
        else {
            // No shift: a plain string.
            m_content.erase(start, 1);
            m_content += "> Tj ET\n";
        }
    }

    void beginClip(const QRectF& box)
    {
        m_content += "q ";
        appendNumber(m_content, px(box.x()));
        m_content += ' ';
        appendNumber(m_content, py(box.bottom()));
        m_content += ' ';
        appendNumber(m_content, px(box.width()));
        m_content += ' ';
        appendNumber(m_content, box.height() * kPointsPerDot);
        m_content += " re W n\n";
    }

    // As Qt underlines a text: a line of the font's thickness, a little below
    // the font's underline position and within its descent.
    void underline(const StyleFont& s, double left, double baseline, double width)
    {
        double offset = std::ceil(s.underlinePosition) + 0.5;
        if (s.underlinePosition <= s.descent)
            offset = std::min(offset, s.descent - 0.5);
        setStroke(s.color, s.lineThickness * kPointsPerDot, 0, m_join);
        appendNumber(m_content, px(left));
        m_content += ' ';
        appendNumber(m_content, py(baseline + offset));
        m_content += " m ";
        appendNumber(m_content, px(left + width));
        m_content += ' ';
        appendNumber(m_content, py(baseline + offset));
        m_content += " l S\n";
    }

    // A text the font's character map alone cannot draw (characters of other
    // fonts, combining marks, control characters): laid out by Qt, each glyph
    // placed where Qt places it, in the font Qt chose for it.
    void laidOutText(const Primitive& item, StyleFont& s, const QRectF& box, const QString& text)
    {
        QTextLayout layout(text, s.qfont);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        const double width = line.naturalTextWidth();
        const double height = line.ascent() + line.descent();
        double boundsX = 0;
        if (item.align == 2)
            boundsX = box.width() - width;
        else if (item.align == 1)
            boundsX = (box.width() - width) / 2;
        const bool clip = !box.contains(QRectF(box.x() + boundsX, box.y(), width, height));
        const double advance = line.horizontalAdvance();
        double x = 0;
        if (item.align == 2)
            x = box.width() - advance;
        else if (item.align == 1)
            x = (box.width() - advance) / 2;
        const QRgb fill = m_fill, stroke = m_stroke;
        const double lineWidth = m_lineWidth;
        const int cap = m_cap, join = m_join;
        if (clip)
            beginClip(box);
        setFill(s.color);
        const QPointF origin(box.x() + x, box.y());
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            EmbeddedFont* font = embedded(raw);
            if (!font)
                continue; // a font without TrueType outlines: not drawn
            // Characters of the text back to the glyphs that draw them, for
            // text extraction.
            const QList<quint32> byChar = raw.glyphIndexesForString(text);
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            m_content += "BT ";
            setTextFont(font, raw.pixelSize() * kPointsPerDot);
            QPointF last(0, 0);
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                const auto g = static_cast<std::uint16_t>(glyphs[i]);
                if (!font->isUsed(g)) {
                    const qsizetype at = byChar.indexOf(glyphs[i]);
                    font->use(g, at >= 0 ? QStringView(text).mid(at, 1) : QStringView());
                }
                const QPointF p(px(origin.x() + positions[i].x()), py(origin.y() + positions[i].y()));
                appendNumber(m_content, p.x() - last.x());
                m_content += ' ';
                appendNumber(m_content, p.y() - last.y());
                m_content += " Td <";
                appendHexGlyph(m_content, g);
                m_content += "> Tj ";
                last = p;
            }
            m_content += "ET\n";
        }
        if (s.underline)
            underline(s, origin.x(), origin.y() + line.ascent(), advance);
        if (clip)
            restore(fill, stroke, lineWidth, cap, join);
    }

    // Pens as the painter draws them: a weight in points, butt ends; width 0
    // is the thinnest line the device draws.
    void line(const Primitive& item)
    {
        if (qAlpha(item.color) == 0)
            return;
        setStroke(item.color, item.weight, 0, m_join);
        appendNumber(m_content, item.rect.left() * kPointsPerMm);
        m_content += ' ';
        appendNumber(m_content, m_height - item.rect.top() * kPointsPerMm);
        m_content += " m ";
        appendNumber(m_content, item.rect.right() * kPointsPerMm);
        m_content += ' ';
        appendNumber(m_content, m_height - item.rect.bottom() * kPointsPerMm);
        m_content += " l S\n";
    }

    void rect(const Primitive& item)
    {
        const bool stroke = item.weight > 0 && qAlpha(item.color) != 0;
        const bool fill = item.fill != 0 && qAlpha(item.fill) != 0;
        if (!stroke && !fill)
            return;
        if (fill)
            setFill(item.fill);
        if (stroke)
            setStroke(item.color, item.weight, m_cap, 2); // the painter's default pen joins bevelled
        const QRectF& r = item.rect;
        appendNumber(m_content, r.left() * kPointsPerMm);
        m_content += ' ';
        appendNumber(m_content, m_height - r.bottom() * kPointsPerMm);
        m_content += ' ';
        appendNumber(m_content, r.width() * kPointsPerMm);
        m_content += ' ';
        appendNumber(m_content, r.height() * kPointsPerMm);
        m_content += fill ? (stroke ? " re B\n" : " re f\n") : " re S\n";
    }

    void image(const Primitive& item)
    {
        if (item.index < 0 || item.index >= static_cast<int>(m_images.size()))
            return;
        const QImage& picture = m_document.images[static_cast<size_t>(item.index)];
        if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
            return;
        if (m_images[static_cast<size_t>(item.index)] == 0)
            m_images[static_cast<size_t>(item.index)] = writeImage(picture);
        QRectF target = item.rect;
        if (item.flags & Primitive::KeepAspect)
            target.setSize(QSizeF(picture.size()).scaled(target.size(), Qt::KeepAspectRatio));
        m_content += "q ";
        appendNumber(m_content, target.width() * kPointsPerMm);
        m_content += " 0 0 ";
        appendNumber(m_content, target.height() * kPointsPerMm);
        m_content += ' ';
        appendNumber(m_content, target.left() * kPointsPerMm);
        m_content += ' ';
        appendNumber(m_content, m_height - target.bottom() * kPointsPerMm);
        m_content += " cm /Im";
        appendInt(m_content, item.index);
        m_content += " Do Q\n";
    }

    // An image as 8-bit grey or RGB samples, its alpha channel (when it has
    // one) as a soft mask.
    int writeImage(const QImage& picture)
    {
        const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
        const int w = rgba.width(), h = rgba.height();
        bool gray = true, opaque = true;
        for (int y = 0; y < h && (gray || opaque); ++y) {
            const uchar* line = rgba.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                const uchar* p = line + 4 * x;
                gray = gray && p[0] == p[1] && p[1] == p[2];
                opaque = opaque && p[3] == 255;
            }
        }
        std::string samples, alpha;
        samples.reserve(static_cast<size_t>(w) * h * (gray ? 1 : 3));
        for (int y = 0; y < h; ++y) {
            const uchar* line = rgba.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                const uchar* p = line + 4 * x;
                samples += static_cast<char>(p[0]);
                if (!gray) {
                    samples += static_cast<char>(p[1]);
                    samples += static_cast<char>(p[2]);
                }
                if (!opaque)
                    alpha += static_cast<char>(p[3]);
            }
        }
        auto dims = [&] {
            std::string d = " /Type /XObject /Subtype /Image /Width ";
            appendInt(d, w);
            d += " /Height ";
            appendInt(d, h);
            d += " /BitsPerComponent 8";
            return d;
        };
        int mask = 0;
        if (!opaque) {
            mask = m_file.reserve();
            m_file.stream(mask, dims() + " /ColorSpace /DeviceGray", alpha);
        }
        const int object = m_file.reserve();
        std::string dict = dims() + (gray ? " /ColorSpace /DeviceGray" : " /ColorSpace /DeviceRGB");
        if (mask) {
            dict += " /SMask ";
            appendInt(dict, mask);
            dict += " 0 R";
        }
        m_file.stream(object, dict, samples);
        return object;
    }

    File m_file;
    const Document& m_document;
    int m_width = 0;
    int m_height = 0;
    int m_pagesObject = 0;
    int m_resourcesObject = 0;
    std::vector<int> m_pageObjects;
    std::vector<std::unique_ptr<StyleFont>> m_styles; // by document font index
    std::map<QString, std::unique_ptr<EmbeddedFont>> m_fonts; // by face; null: cannot be embedded
    std::vector<int> m_images; // object by document image index; 0 not written yet
    std::vector<std::uint16_t> m_glyphs;

    // The page being drawn and its graphics state.
    std::string m_content;
    QRgb m_fill = 0xff000000;
    QRgb m_stroke = 0xff000000;
    double m_lineWidth = 1;
    int m_cap = 0;
    int m_join = 0;
    const EmbeddedFont* m_textFont = nullptr;
    double m_textSize = 0;
};

} // namespace

void writeDocument(QIODevice& device, const Document& document, const std::vector<int>& pages, int compressionLevel)
{
    Writer writer(device, document, compressionLevel);
    bool any = false;
    for (const int page : pages) {
        if (page >= 0 && page < document.pageCount()) {
            writer.page(page);
            any = true;
        }
    }
    if (!any)
        writer.page(-1); // a PDF file has at least one page: a blank one
    writer.finish();
}

} // namespace vargo::report::pdf
