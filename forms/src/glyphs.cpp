#include "glyphs_p.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace vargo::forms::detail {
namespace {

constexpr int kGrid = 12; // the drawings' grid

// One drawing routine per glyph; `ink` is the outline colour and `fill` the
// accent, so the disabled state is the same picture in greys.
void draw(QPainter& p, Glyph kind, const QColor& ink, const QColor& fill, bool smooth)
{
    p.setRenderHint(QPainter::Antialiasing, smooth);
    p.setPen(ink);
    switch (kind) {
    case Glyph::Visualiza: // a page under a magnifier
        p.setBrush(Qt::white);
        p.drawRect(0, 0, 7, 9);
        p.drawLine(2, 2, 5, 2);
        p.drawLine(2, 4, 5, 4);
        p.setBrush(fill);
        p.drawEllipse(5, 4, 4, 4);
        p.setPen(QPen(ink, 2));
        p.drawLine(9, 8, 11, 10);
        break;
    case Glyph::Imprime: // a printer with a sheet
        p.setBrush(Qt::white);
        p.drawRect(3, 0, 5, 4);
        p.setBrush(fill);
        p.drawRect(0, 4, 11, 5);
        p.setBrush(Qt::white);
        p.drawRect(3, 8, 5, 3);
        break;
    case Glyph::Exportar: // a sheet with an arrow leaving it
        p.setBrush(Qt::white);
        p.drawRect(0, 0, 7, 11);
        p.setPen(QPen(fill, 2));
        p.drawLine(4, 6, 10, 6);
        p.drawLine(8, 4, 10, 6);
        p.drawLine(8, 8, 10, 6);
        break;
    case Glyph::Envia: // an envelope
        p.setBrush(Qt::white);
        p.drawRect(0, 2, 11, 8);
        p.setPen(fill);
        p.drawLine(0, 2, 5, 7);
        p.drawLine(6, 7, 11, 2);
        break;
    case Glyph::Sair: // a door with an arrow pointing out
        p.setBrush(fill);
        p.drawRect(0, 0, 6, 11);
        p.setPen(QPen(ink, 2));
        p.drawLine(5, 6, 11, 6);
        p.drawLine(9, 4, 11, 6);
        p.drawLine(9, 8, 11, 6);
        break;
    case Glyph::Localiza: // a magnifier
        p.setBrush(fill);
        p.drawEllipse(1, 1, 6, 6);
        p.setPen(QPen(ink, 2));
        p.drawLine(7, 7, 11, 11);
        break;
    case Glyph::Detalhe: // a list with bullets
        p.setBrush(fill);
        for (int y : {1, 5, 9}) {
            p.drawRect(0, y, 2, 2);
            p.drawLine(4, y + 1, 11, y + 1);
        }
        break;
    case Glyph::Grafico: // three bars on an axis
        p.drawLine(0, 11, 11, 11);
        p.drawLine(0, 0, 0, 11);
        p.setBrush(fill);
        p.drawRect(2, 6, 2, 4);
        p.drawRect(5, 2, 2, 8);
        p.drawRect(8, 4, 2, 6);
        break;
    }
}

QPixmap render(Glyph kind, bool enabled, int edge)
{
    QPixmap pm(edge, edge);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const bool scale = edge != kGrid;
    if (scale)
        p.scale(edge / double(kGrid), edge / double(kGrid));
    // Drawn on whole pixels at the grid's size; smoothed when scaled.
    if (enabled)
        draw(p, kind, QColor(0, 0, 128), QColor(0, 128, 192), scale);
    else
        draw(p, kind, QColor(128, 128, 128), QColor(192, 192, 192), scale);
    return pm;
}

} // namespace

QIcon glyph(Glyph kind, int edge)
{
    QIcon icon;
    icon.addPixmap(render(kind, true, edge), QIcon::Normal);
    icon.addPixmap(render(kind, false, edge), QIcon::Disabled);
    return icon;
}

int scaled(const QWidget* w, int design)
{
    const int dpi = w ? w->logicalDpiY() : 96;
    return qRound(design * dpi / 96.0);
}

int glyphEdge(const QWidget* w)
{
    return std::max(16, scaled(w, 16));
}

int speedButtonHeight(const QWidget* w)
{
    // 1 pixel above the glyph, 13 at 96 dpi for the caption.
    return 1 + glyphEdge(w) + scaled(w, 13);
}

} // namespace vargo::forms::detail
