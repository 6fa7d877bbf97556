#include <vargo/report/pagepainter.h>
#include <vargo/report/reporterror.h>

#include "report_p.h"

#include "vargo/io/staged_file.h"
#include "vargo/io/file_name.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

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

QPageLayout layoutFor(const QSizeF& pageSize)
{
    const bool landscape = pageSize.width() > pageSize.height();
    const QSizeF portrait = landscape ? pageSize.transposed() : pageSize;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

void paintPages(QPainter& painter, QPagedPaintDevice& device, const Document& document, const std::vector<int>& pages)
{
    const double scale = device.logicalDpiX() / 25.4;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            device.newPage();
        painter.save();
        painter.scale(scale, scale);
        paintPage(painter, document, pages[i]);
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

// The PDF of these pages (indexes from 0) into `device`: what the PDF file
// holds and what a print queue receives are drawn by the same code.
void drawPdf(QIODevice& device, const Document& document, const std::vector<int>& pages, const QString& target)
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

} // namespace

void paintPage(QPainter& painter, const Document& document, int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= document.pageCount())
        return;
    painter.save();
    painter.scale(1.0 / kDotsPerMm, 1.0 / kDotsPerMm);
    std::vector<QFont> fonts;
    fonts.reserve(document.fonts.size());
    for (const FontStyle& style : document.fonts)
        fonts.push_back(qtFontFor(style));
    int currentFont = -1;
    const Page page = document.page(pageIndex);
    for (const Primitive& item : page.items) {
        if (item.flags & Primitive::Hidden)
            continue;
        switch (item.kind) {
        case Primitive::Kind::Text: {
            if (item.index != currentFont && item.index >= 0 && item.index < static_cast<int>(fonts.size())) {
                currentFont = item.index;
                painter.setFont(fonts[static_cast<size_t>(currentFont)]);
                painter.setPen(document.fonts[static_cast<size_t>(currentFont)].color);
            }
            // drawText clips to the box only when the text does not fit in it.
            painter.drawText(dots(item.rect), alignmentOf(item.align) | Qt::AlignTop | Qt::TextSingleLine,
                             document.textOf(item, pageIndex));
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
