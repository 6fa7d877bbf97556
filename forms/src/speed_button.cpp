#include "vargo/forms/speed_button.h"

#include "glyphs_p.h"

#include "vargo/ui/exception_hook.h"

#include <QPainter>
#include <QStyleOptionToolButton>

namespace vargo::forms {
namespace {

constexpr int kWidth = 65;

} // namespace

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus
    // The glyph at least 16 pixels, scaled with the screen's dpi; the
    // caption line below it.
    const int glyph = detail::glyphEdge(this);
    setFixedSize(kWidth, detail::speedButtonHeight(this));
    setIconSize(QSize(glyph, glyph));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(8);
    f.setBold(true);
    setFont(f);
    connect(this, &QToolButton::clicked, this, [this] { vargo::ui::runGuarded(this, [this] { Click(); }); });
}

void TSpeedButton::Click()
{
    if (OnClick)
        OnClick(this);
}

void TSpeedButton::setGlyph(const QIcon& glyph)
{
    setIcon(glyph);
}

QSize TSpeedButton::sizeHint() const
{
    return QSize(kWidth, detail::speedButtonHeight(this));
}

void TSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, palette().window());

    // Flat: a frame only under the mouse (raised) or while pressed (sunken).
    const bool down = isDown() || isChecked();
    if (isEnabled() && (down || underMouse())) {
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        p.setPen(down ? dark : light);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(down ? light : dark);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    const int shift = down ? 1 : 0;

    const QPixmap glyph = icon().pixmap(iconSize(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
    const qreal dpr = glyph.devicePixelRatio() > 0 ? glyph.devicePixelRatio() : 1.0;
    const QSize gs = (QSizeF(glyph.size()) / dpr).toSize();
    p.drawPixmap((r.width() - gs.width()) / 2 + shift, 1 + shift, glyph);

    p.setFont(font());
    p.setPen(isEnabled() ? QColor(0, 0, 128) : palette().color(QPalette::Disabled, QPalette::WindowText));
    const int g = iconSize().height();
    const QRect textRect(shift, 1 + g + shift, r.width(), r.height() - 1 - g);
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, text());
}

} // namespace vargo::forms
