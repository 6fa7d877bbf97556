// Company logos of the demo data, drawn with QPainter on a QImage.

#include "demo_logo_p.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cstring>

namespace vargo::dbserver::detail {
namespace {

// 5 x 7 dot-matrix glyphs, one string of '#' and '.' per row.
struct Glyph {
    char c;
    const char* rows[7];
};
const Glyph kGlyphs[] = {
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
};

} // namespace

std::vector<unsigned char> drawLogoPng(char letter, unsigned rgb, int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        QColor base(QRgb(rgb & 0xFFFFFFu));
        p.setPen(Qt::NoPen);
        p.setBrush(base);
        p.drawRoundedRect(QRectF(4, 4, height - 8, height - 8), 10, 10);
        // Stripe to the right of the badge: the firm's colour, lighter.
        p.setBrush(base.lighter(150));
        p.drawRect(QRectF(height, height / 2.0 - 6, width - height - 6, 12));
        p.setBrush(base.darker(130));
        QPolygonF horn;
        horn << QPointF(height, height / 2.0 - 6) << QPointF(width - 6, height / 2.0 - 18)
             << QPointF(width - 6, height / 2.0 - 6);
        p.drawPolygon(horn);
        p.setBrush(Qt::white);
        for (const Glyph& g : kGlyphs) {
            if (g.c != letter)
                continue;
            const double cell = (height - 24) / 7.0;
            const double x0 = 4 + (height - 8 - 5 * cell) / 2.0, y0 = 12;
            for (int r = 0; r < 7; ++r)
                for (int c = 0; c < 5; ++c)
                    if (g.rows[r][c] == '#')
                        p.drawRect(QRectF(x0 + c * cell, y0 + r * cell, cell, cell));
        }
    }
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

} // namespace vargo::dbserver::detail
