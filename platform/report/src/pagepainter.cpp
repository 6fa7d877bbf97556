#include <vargo/report/pagepainter.h>
#include <vargo/report/reporterror.h>

#include "pdf_document.h"
#include "pdf_file.h"
#include "report_p.h"

#include "vargo/io/staged_file.h"
#include "vargo/io/file_name.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRawFont>
#include <QTextLayout>

#include <memory>
#include <unordered_map>

namespace vargo::report {

namespace {

QRectF dots(const QRectF& mm)
{
    return QRectF(mm.x() * kDotsPerMm, mm.y() * kDotsPerMm, mm.width() * kDotsPerMm, mm.height() * kDotsPerMm);
}

Qt::Alignment alignmentOf(std::uint8_t align)
{
    switch (align) {
    case 1:
        return Qt::AlignHCenter;
    case 2:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

// Texts laid out once per font and drawing. A report repeats most of its
// texts (captions, dates, names, page headers) on page after page; laying a
// text out (itemizing and shaping it) costs more than drawing it, so each
// distinct text of a font is laid out once and drawn from its layout, as
// QPainter::drawText(rect, flags, text) would draw it: one line at the box's
// top, moved right or centred in the box, clipped to the box only when it does
// not fit.
class TextCache {
public:
    TextCache(const Document& document, QPaintDevice* device)
    {
        m_fonts.reserve(document.fonts.size());
        for (const FontStyle& style : document.fonts)
            m_fonts.push_back(device ? QFont(qtFontFor(style), device) : qtFontFor(style));
        m_layouts.resize(m_fonts.size());
    }

    // The font of index `index` as the device draws it.
    const QFont& font(int index) const { return m_fonts[static_cast<size_t>(index)]; }

    void draw(QPainter& painter, int font, const QRectF& box, std::uint8_t align, const QString& text)
    {
        if (font < 0 || font >= static_cast<int>(m_fonts.size()) || !plain(text)) {
            painter.drawText(box, alignmentOf(align) | Qt::AlignTop | Qt::TextSingleLine, text);
            return;
        }
        auto& layouts = m_layouts[static_cast<size_t>(font)];
        auto it = layouts.find(text);
        if (it == layouts.end()) {
            if (m_count >= kMaxLayouts) {
                // A run of distinct texts (amounts, codes) is not kept forever.
                for (auto& l : m_layouts)
                    l.clear();
                m_count = 0;
            }
            it = layouts.emplace(text, layOut(m_fonts[static_cast<size_t>(font)], text)).first;
            ++m_count;
        }
        const Laid& laid = it->second;
        // The box the text takes and where its line starts, as drawText
        // works them out.
        double boundsX = 0;
        if (align == 2)
            boundsX = box.width() - laid.width;
        else if (align == 1)
            boundsX = (box.width() - laid.width) / 2;
        const bool clip = !box.contains(QRectF(box.x() + boundsX, box.y(), laid.width, laid.height));
        const double advance = laid.layout->lineAt(0).horizontalAdvance();
        double x = 0;
        if (align == 2)
            x = box.width() - advance;
        else if (align == 1)
            x = (box.width() - advance) / 2;
        if (clip) {
            painter.save();
            painter.setClipRect(box, Qt::IntersectClip);
        }
        laid.layout->draw(&painter, QPointF(box.x() + x, box.y()));
        if (clip)
            painter.restore();
    }

private:
    static constexpr size_t kMaxLayouts = 8192;
    struct Laid {
        std::unique_ptr<QTextLayout> layout;
        double width = 0;
        double height = 0;
    };

    // drawText turns line breaks and tabs into blanks and treats a few marks
    // of its own; such texts are left to it.
    static bool plain(const QString& text)
    {
        for (const QChar c : text) {
            if (c.unicode() < 0x20 || c.unicode() == 0x9c || c == u'&')
                return false;
        }
        return !text.isEmpty();
    }

    static Laid layOut(const QFont& font, const QString& text)
    {
        Laid laid;
        laid.layout = std::make_unique<QTextLayout>(text, font);
        laid.layout->setCacheEnabled(true);
        laid.layout->beginLayout();
        QTextLine line = laid.layout->createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        laid.layout->endLayout();
        laid.width = line.naturalTextWidth();
        laid.height = line.ascent() + line.descent();
        return laid;
    }

    std::vector<QFont> m_fonts;
    std::vector<std::unordered_map<QString, Laid>> m_layouts; // by font index
    size_t m_count = 0;
};

QPageLayout layoutFor(const QSizeF& pageSize)
{
    const bool landscape = pageSize.width() > pageSize.height();
    const QSizeF portrait = landscape ? pageSize.transposed() : pageSize;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

void drawPage(QPainter& painter, const Document& document, int pageIndex, TextCache& cache)
{
    if (pageIndex < 0 || pageIndex >= document.pageCount())
        return;
    painter.save();
    painter.scale(1.0 / kDotsPerMm, 1.0 / kDotsPerMm);
    int currentFont = -1;
    const Page page = document.page(pageIndex);
    for (const Primitive& item : page.items) {
        if (item.flags & Primitive::Hidden)
            continue;
        switch (item.kind) {
        case Primitive::Kind::Text: {
            if (item.index != currentFont && item.index >= 0 && item.index < static_cast<int>(document.fonts.size())) {
                currentFont = item.index;
                painter.setFont(cache.font(currentFont));
                painter.setPen(document.fonts[static_cast<size_t>(currentFont)].color);
            }
            cache.draw(painter, item.index, dots(item.rect), item.align, document.textOf(item, pageIndex));
            break;
        }
        case Primitive::Kind::Line: {
            QPen pen(QColor::fromRgba(item.color), item.weight * 10.0, Qt::SolidLine, Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(item.rect.topLeft() * kDotsPerMm, item.rect.bottomRight() * kDotsPerMm);
            currentFont = -1;
            break;
        }
        case Primitive::Kind::Rect: {
            painter.save();
            painter.setPen(item.weight > 0 ? QPen(QColor::fromRgba(item.color), item.weight * 10.0) : QPen(Qt::NoPen));
            painter.setBrush(item.fill ? QBrush(QColor::fromRgba(item.fill)) : QBrush(Qt::NoBrush));
            painter.drawRect(dots(item.rect));
            painter.restore();
            currentFont = -1;
            break;
        }
        case Primitive::Kind::Image: {
            if (item.index < 0 || item.index >= static_cast<int>(document.images.size()))
                break;
            const QImage& image = document.images[static_cast<size_t>(item.index)];
            QRectF target = dots(item.rect);
            if ((item.flags & Primitive::KeepAspect) && !image.isNull()) {
                QSizeF size = QSizeF(image.size()).scaled(target.size(), Qt::KeepAspectRatio);
                target = QRectF(target.topLeft(), size);
            }
            painter.drawImage(target, image);
            break;
        }
        }
    }
    painter.restore();
}

void paintPages(QPainter& painter, QPagedPaintDevice& device, const Document& document, const std::vector<int>& pages)
{
    const double scale = device.logicalDpiX() / 25.4;
    TextCache cache(document, painter.device());
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            device.newPage();
        painter.save();
        painter.scale(scale, scale);
        drawPage(painter, document, pages[i], cache);
        painter.restore();
    }
}

std::vector<int> pageRange(int from, int to)
{
    std::vector<int> pages;
    for (int page = from; page <= to; ++page)
        pages.push_back(page);
    return pages;
}

// Whether every font of the document is one our own PDF writer embeds
// (TrueType outlines); a document in other fonts goes through Qt's PDF engine.
bool ownWriterDraws(const Document& document)
{
    for (const FontStyle& style : document.fonts) {
        const QRawFont raw = QRawFont::fromFont(qtFontFor(style));
        if (!raw.isValid() || raw.fontTable("glyf").isEmpty() || raw.fontTable("loca").isEmpty())
            return false;
    }
    return true;
}

void drawQtPdf(QIODevice& device, const Document& document, const std::vector<int>& pages, const QString& target)
{
    QPdfWriter writer(&device);
    writer.setTitle(document.title);
    writer.setCreator(QStringLiteral("Vargo"));
    writer.setPageLayout(layoutFor(document.pageSize));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("report '%1': cannot start %2").arg(document.title, target));
    paintPages(painter, writer, document, pages);
    painter.end();
}

// The PDF of these pages (indexes from 0) into `device`: what the PDF file
// holds and what a print queue receives are drawn by the same code.
void drawPdf(QIODevice& device, const Document& document, const std::vector<int>& pages, const QString& target)
{
    if (!ownWriterDraws(document)) {
        drawQtPdf(device, document, pages, target);
        return;
    }
    try {
        pdf::writeDocument(device, document, pages, pdf::kCompressionLevel);
    } catch (const pdf::File::WriteFailed& e) {
        throw ReportError(QStringLiteral("report '%1': cannot write %2: %3").arg(document.title, target, e.reason));
    }
}

} // namespace

void paintPage(QPainter& painter, const Document& document, int pageIndex)
{
    TextCache cache(document, painter.device());
    drawPage(painter, document, pageIndex, cache);
}

void writePdf(const Document& document, const QString& fileName)
{
    if (fileName.isEmpty())
        throw ReportError(QStringLiteral("report '%1': no output file name for the PDF file").arg(document.title));
    // Written through the staged writer: if anything fails the target is
    // left as it was.
    try {
        vargo::io::StagedFile file(fileName);
        drawPdf(file.device(), document, pageRange(0, document.pageCount() - 1),
                QStringLiteral("PDF file '%1'").arg(vargo::io::displayName(fileName)));
        file.commit();
    } catch (const vargo::io::WriteError& e) {
        throw ReportError(QStringLiteral("report '%1': cannot write PDF file '%2': %3")
                              .arg(document.title, vargo::io::displayName(fileName), e.reason()));
    }
}

void printDocument(const Document& document, QPrinter& printer, int fromPage, int toPage)
{
    if (document.pageCount() == 0)
        return;
    int from = fromPage > 0 ? fromPage : 1;
    int to = toPage > 0 ? toPage : document.pageCount();
    from = std::clamp(from, 1, document.pageCount());
    to = std::clamp(to, from, document.pageCount());
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(
            QStringLiteral("report '%1': cannot open printer '%2'").arg(document.title, printer.printerName()));
    paintPages(painter, printer, document, pageRange(from - 1, to - 1));
    painter.end();
}

QByteArray renderPdf(const Document& document, const std::vector<int>& pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    drawPdf(buffer, document, pages, QStringLiteral("its PDF pages"));
    return bytes;
}

} // namespace vargo::report
