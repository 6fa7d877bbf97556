#include "toolbar_p.h"

#include "vargo/forms/speed_button.h"

#include <QBoxLayout>
#include <QPainter>
#include <QWidget>

namespace vargo::forms::detail {
namespace {

constexpr int kTopStrip = 5;
constexpr int kBevelHeight = 3;
constexpr int kDividerWidth = 8;

void makeWhite(QWidget* w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Button, Qt::white);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// The bottom-line shape of a bevel: a shadow line over a highlight line at
// the bottom edge.
class BottomLine : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int y = height() - 2;
        p.setPen(QColor(160, 160, 160));
        p.drawLine(0, y, width() - 1, y);
        p.setPen(Qt::white);
        p.drawLine(0, y + 1, width() - 1, y + 1);
    }
};

class Divider : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int x = width() / 2 - 1;
        p.setPen(QColor(160, 160, 160));
        p.drawLine(x, 2, x, height() - 3);
        p.setPen(Qt::white);
        p.drawLine(x + 1, 2, x + 1, height() - 3);
    }
};

void append(const ToolBarParts& bar, QWidget* w)
{
    // The last item is the stretch that keeps the buttons to the left.
    bar.buttons->insertWidget(bar.buttons->count() - 1, w, 0, Qt::AlignTop);
}

} // namespace

ToolBarParts buildToolBar(QWidget* window, QVBoxLayout* windowLayout)
{
    ToolBarParts bar;
    bar.Panel_ToolBar = new QWidget(window);
    bar.Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    // The strip, the buttons, 3 pixels below them, the bottom line.
    bar.Panel_ToolBar->setFixedHeight(kTopStrip + speedButtonHeight(window) + 3 + kBevelHeight);
    makeWhite(bar.Panel_ToolBar);

    auto* panelLayout = new QVBoxLayout(bar.Panel_ToolBar);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    bar.Panel_TopToolBar = new QWidget(bar.Panel_ToolBar);
    bar.Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    bar.Panel_TopToolBar->setFixedHeight(kTopStrip);
    makeWhite(bar.Panel_TopToolBar);
    panelLayout->addWidget(bar.Panel_TopToolBar);

    bar.ToolBar1 = new QWidget(bar.Panel_ToolBar);
    bar.ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    makeWhite(bar.ToolBar1);
    bar.buttons = new QHBoxLayout(bar.ToolBar1);
    bar.buttons->setContentsMargins(0, 0, 0, 0);
    bar.buttons->setSpacing(0);
    bar.buttons->addStretch(1);
    panelLayout->addWidget(bar.ToolBar1, 1);

    bar.Bevel_Panel = new BottomLine(bar.Panel_ToolBar);
    bar.Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    bar.Bevel_Panel->setFixedHeight(kBevelHeight);
    panelLayout->addWidget(bar.Bevel_Panel);

    windowLayout->insertWidget(0, bar.Panel_ToolBar);
    return bar;
}

TSpeedButton* addSpeedButton(const ToolBarParts& bar, const QString& name, const QString& caption, const QString& hint,
                             Glyph g)
{
    auto* b = new TSpeedButton(bar.ToolBar1);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setGlyph(glyph(g, b->iconSize().width()));
    makeWhite(b);
    append(bar, b);
    return b;
}

QWidget* addDivider(const ToolBarParts& bar, const QString& name)
{
    auto* d = new Divider(bar.ToolBar1);
    d->setObjectName(name);
    d->setFixedSize(kDividerWidth, speedButtonHeight(d));
    append(bar, d);
    return d;
}

QWidget* addSpacer(const ToolBarParts& bar, const QString& name, int width)
{
    auto* s = new QWidget(bar.ToolBar1);
    s->setObjectName(name);
    s->setFixedSize(width, speedButtonHeight(s));
    makeWhite(s);
    append(bar, s);
    return s;
}

} // namespace vargo::forms::detail
