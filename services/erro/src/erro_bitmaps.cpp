#include "erro_bitmaps_p.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace vargo::erro {

QPixmap fundo()
{
    QPixmap pm(479, 209);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Left band behind the company's mark: navy fading to a light blue.
    QLinearGradient band(0, 0, 0, 209);
    band.setColorAt(0, QColor(0, 0, 128));
    band.setColorAt(1, QColor(70, 110, 190));
    p.fillRect(QRect(0, 0, 140, 209), band);
    // A soft diagonal sheen over the band.
    QPainterPath sheen;
    sheen.moveTo(0, 150);
    sheen.cubicTo(50, 120, 100, 140, 140, 90);
    sheen.lineTo(140, 209);
    sheen.lineTo(0, 209);
    sheen.closeSubpath();
    p.fillPath(sheen, QColor(255, 255, 255, 40));
    // Title of the window inside the band.
    QFont f(QStringLiteral("Arial"), 15, QFont::Bold);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 20, 140, 30), Qt::AlignCenter, QStringLiteral("Vargo"));
    f.setPointSize(8);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 48, 140, 20), Qt::AlignCenter,
               QCoreApplication::translate("vargo::erro::TF_Erro", "Mensagem do sistema"));
    // Rule under the icon area and the outer frame.
    p.setPen(QPen(QColor(0, 0, 128), 1));
    p.drawLine(159, 66, 464, 66);
    p.setPen(QPen(QColor(150, 150, 170), 1));
    p.drawRect(0, 0, 478, 208);
    return pm;
}

QPixmap icone()
{
    QPixmap pm(48, 49);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient disc(QPointF(18, 16), 30);
    disc.setColorAt(0, QColor(255, 110, 100));
    disc.setColorAt(1, QColor(190, 0, 0));
    p.setBrush(disc);
    p.setPen(QPen(QColor(120, 0, 0), 1.5));
    p.drawEllipse(QRectF(2, 2, 44, 44));
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15, 15), QPointF(33, 33));
    p.drawLine(QPointF(33, 15), QPointF(15, 33));
    return pm;
}

} // namespace vargo::erro
