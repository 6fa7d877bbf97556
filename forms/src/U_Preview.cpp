#include "vargo/forms/U_Preview.h"

#include "glyphs_p.h"
#include "window_common_p.h"

#include "vargo/forms/numedit.h"
#include "vargo/forms/speed_button.h"
#include "vargo/report/report.h"
#include "vargo/report/reportviewer.h"
#include "vargo/ui/exception_hook.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QShowEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace vargo::forms {
namespace {

// Sizes at 96 dpi; the glyphs and the buttons around them grow with the
// screen's dpi (detail::scaled), the navigation glyphs never below 16.
constexpr int kToolBarHeight = 55;
constexpr int kBigButtonWidth = 65;
constexpr int kBigButtonHeight = 50;
constexpr int kBigGlyph = 24;
constexpr int kNavButton = 25;
constexpr int kDividerWidth = 8;
constexpr int kStatusHeight = 15;
constexpr int kDeadSpace = 30;
constexpr int kPageBoxWidth = 56;
constexpr int kZoomListWidth = 160;

// The glyph images are left open; these are drawn in code, in the style of
// the base windows' glyphs: a coloured normal state and a grey disabled one.
enum class PreviewGlyph { Imprime, Sair, First, Prior, Next, Last };

void drawGlyph(QPainter& p, PreviewGlyph kind, int edge, const QColor& ink, const QColor& fill)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    const double u = edge / 12.0; // drawn on a 12-unit grid, scaled to the edge
    p.scale(u, u);
    QPen pen(ink, 1.0 / u);
    p.setPen(pen);
    auto triangle = [&](double tipX, bool pointsLeft) {
        QPainterPath path;
        const double base = pointsLeft ? tipX + 5 : tipX - 5;
        path.moveTo(tipX, 6);
        path.lineTo(base, 1.5);
        path.lineTo(base, 10.5);
        path.closeSubpath();
        p.setBrush(fill);
        p.drawPath(path);
    };
    switch (kind) {
    case PreviewGlyph::Imprime: // a printer with a sheet
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 0.5, 6, 4));
        p.setBrush(fill);
        p.drawRect(QRectF(0.5, 4.5, 11, 5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 8, 6, 3.5));
        break;
    case PreviewGlyph::Sair: // a door with an arrow pointing out
        p.setBrush(fill);
        p.drawRect(QRectF(0.5, 0.5, 6, 11));
        p.setPen(QPen(ink, 1.6));
        p.drawLine(QPointF(5, 6), QPointF(11.5, 6));
        p.drawLine(QPointF(9, 3.5), QPointF(11.5, 6));
        p.drawLine(QPointF(9, 8.5), QPointF(11.5, 6));
        break;
    case PreviewGlyph::First:
        p.setBrush(ink);
        p.drawRect(QRectF(2, 1.5, 1.5, 9));
        triangle(4, true);
        break;
    case PreviewGlyph::Prior:
        triangle(3.5, true);
        break;
    case PreviewGlyph::Next:
        triangle(8.5, false);
        break;
    case PreviewGlyph::Last:
        triangle(8, false);
        p.setBrush(ink);
        p.drawRect(QRectF(8.5, 1.5, 1.5, 9));
        break;
    }
}

QIcon previewGlyph(PreviewGlyph kind, int edge)
{
    QIcon icon;
    const struct {
        QIcon::Mode mode;
        QColor ink;
        QColor fill;
    } states[] = {
        {QIcon::Normal, QColor(0, 0, 128), QColor(64, 128, 255)},
        {QIcon::Disabled, QColor(128, 128, 128), QColor(192, 192, 192)},
    };
    for (const auto& s : states) {
        QPixmap pm(edge, edge);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        drawGlyph(p, kind, edge, s.ink, s.fill);
        p.end();
        icon.addPixmap(pm, s.mode);
    }
    return icon;
}

// The preview's buttons: the 65 × 50 tool-bar buttons (glyph above the
// caption) and the 25 × 25 navigation buttons (glyph only). Flat speed
// buttons like those of the base windows, drawn at their own size.
class PreviewButton : public TSpeedButton {
public:
    PreviewButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint, PreviewGlyph kind,
                  QSize size, int glyphEdge)
        : TSpeedButton(parent)
    {
        setObjectName(name);
        setText(caption);
        setToolTip(hint);
        setFixedSize(size);
        setIconSize(QSize(glyphEdge, glyphEdge));
        setGlyph(previewGlyph(kind, glyphEdge));
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
    }

    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = rect();
        p.fillRect(r, palette().window());
        const bool down = isDown();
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
        const QSize gs = iconSize();
        const QPixmap glyph = icon().pixmap(gs, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        const int textHeight = text().isEmpty() ? 0 : fontMetrics().height();
        const int top = (r.height() - gs.height() - textHeight) / 2;
        p.drawPixmap(QRect(QPoint((r.width() - gs.width()) / 2 + shift, top + shift), gs), glyph);
        if (textHeight > 0) {
            p.setFont(font());
            p.setPen(isEnabled() ? QColor(0, 0, 128) : palette().color(QPalette::Disabled, QPalette::WindowText));
            const QRect textRect(shift, top + gs.height() + shift, r.width(), textHeight);
            p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, text());
        }
    }
};

// ToolBar1: white, with a line along its bottom edge.
class ToolBarStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(QColor(160, 160, 160));
        p.drawLine(0, height() - 2, width() - 1, height() - 2);
        p.setPen(Qt::white);
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
    }
};

// ToolButton7: a divider, an etched vertical line.
class Divider : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int x = width() / 2 - 1;
        p.setPen(QColor(160, 160, 160));
        p.drawLine(x, 4, x, height() - 5);
        p.setPen(Qt::white);
        p.drawLine(x + 1, 4, x + 1, height() - 5);
    }
};

QWidget* plainPanel(QWidget* parent, const QString& name)
{
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    return w;
}

QLabel* groupLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// The list shows them translated; each item keeps its Portuguese text as its
// data, which is what the change handler compares.
const char* const kZoomItems[] = {
    QT_TRANSLATE_NOOP("vargo::forms::TF_Preview", "Largura da Página"),
    QT_TRANSLATE_NOOP("vargo::forms::TF_Preview", "Página Inteira"),
    QT_TRANSLATE_NOOP("vargo::forms::TF_Preview", "Tamanho Normal"),
    "10%",
    "25%",
    "50%",
    "75%",
    "100%",
    "150%",
};

} // namespace

TF_Preview::TF_Preview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(tr("Visualização"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setWindowState(Qt::WindowMaximized);
    // Offscreen and windowed runs fall back to this size when not maximised.
    resize(800, 600);
    detail::keepEscapeForPopups(this); // Esc on the zoom list closes the list

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    buildToolBar();
    root->addWidget(ToolBar1);

    ppViewer1 = new vargo::report::ReportViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setBackgroundColor(palette().color(QPalette::Dark)); // button shadow
    ppViewer1->setPageColor(palette().color(QPalette::Base)); // window colour
    ppViewer1->setDeadSpace(kDeadSpace);
    ppViewer1->setZoomMode(vargo::report::ReportViewer::ZoomMode::PageWidth);
    root->addWidget(ppViewer1, 1);

    Panel1 = plainPanel(this, QStringLiteral("Panel1"));
    Panel1->setFixedHeight(kStatusHeight);
    auto* statusLayout = new QHBoxLayout(Panel1);
    statusLayout->setContentsMargins(4, 0, 4, 0);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont bold = L_Status->font();
    bold.setBold(true);
    L_Status->setFont(bold);
    statusLayout->addWidget(L_Status);
    root->addWidget(Panel1);

    buildMenu();

    setTabOrder(NumEdit1, AdrockComboBox1);
    setTabOrder(AdrockComboBox1, ppViewer1);

    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };
    B_Imprime->OnClick = [this](QObject* s) { B_ImprimeClick(s); };
    SpeedButton3->OnClick = [this](QObject* s) { SpeedButton3Click(s); };
    SpeedButton4->OnClick = [this](QObject* s) { SpeedButton4Click(s); };
    SpeedButton5->OnClick = [this](QObject* s) { SpeedButton5Click(s); };
    SpeedButton6->OnClick = [this](QObject* s) { SpeedButton6Click(s); };
    NumEdit1->OnEnter = [this](QObject* s) { NumEdit1Enter(s); };
    NumEdit1->OnExit = [this](QObject* s) { NumEdit1Exit(s); };
    NumEdit1->OnKeyDown = [this](QObject* s, int& key, Qt::KeyboardModifiers shift) { NumEdit1KeyDown(s, key, shift); };
    // Only a choice of the user runs the change handler (mouse or keys),
    // not the selection FormShow makes.
    connect(AdrockComboBox1, &QComboBox::activated, this,
            [this] { vargo::ui::runGuarded(AdrockComboBox1, [this] { AdrockComboBox1Change(AdrockComboBox1); }); });
    connect(ppViewer1, &vargo::report::ReportViewer::pageChanged, this,
            [this] { vargo::ui::runGuarded(ppViewer1, [this] { ppViewer1PageChange(ppViewer1); }); });
    connect(ppViewer1, &vargo::report::ReportViewer::statusChanged, this,
            [this] { vargo::ui::runGuarded(ppViewer1, [this] { ppViewer1StatusChange(ppViewer1); }); });

    // The menu's shortcuts win over the page box's own key bindings
    // (Ctrl+Z would otherwise be the edit's undo).
    NumEdit1->installEventFilter(this);
}

TF_Preview::~TF_Preview() = default;

void TF_Preview::buildToolBar()
{
    ToolBar1 = new ToolBarStrip(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    const int bigGlyph = detail::scaled(this, kBigGlyph);
    const int bigHeight = kBigButtonHeight + bigGlyph - kBigGlyph;
    const int navGlyph = detail::glyphEdge(this);
    const int navButton = std::max(kNavButton, navGlyph + 9);
    ToolBar1->setFixedHeight(kToolBarHeight + bigHeight - kBigButtonHeight);
    QPalette white = ToolBar1->palette();
    white.setColor(QPalette::Window, Qt::white);
    ToolBar1->setPalette(white);
    auto* bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(0, 1, 0, 4);
    bar->setSpacing(0);

    const QSize big(kBigButtonWidth, bigHeight);
    B_Sair = new PreviewButton(ToolBar1, QStringLiteral("B_Sair"), tr("&Sair"), tr("Fechar a janela"), PreviewGlyph::Sair,
                               big, bigGlyph);
    B_Imprime = new PreviewButton(ToolBar1, QStringLiteral("B_Imprime"), tr("&Imprime"), tr("Imprimir o relatório"),
                                  PreviewGlyph::Imprime, big, bigGlyph);
    ToolButton7 = new Divider(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setFixedSize(kDividerWidth, bigHeight);
    bar->addWidget(B_Sair, 0, Qt::AlignTop);
    bar->addWidget(B_Imprime, 0, Qt::AlignTop);
    bar->addWidget(ToolButton7, 0, Qt::AlignTop);

    Panel4 = plainPanel(ToolBar1, QStringLiteral("Panel4"));
    auto* groups = new QHBoxLayout(Panel4);
    groups->setContentsMargins(4, 0, 4, 0);
    groups->setSpacing(12);

    // Navigation group: label above the row of buttons and the page box.
    Panel2 = plainPanel(Panel4, QStringLiteral("Panel2"));
    auto* nav = new QVBoxLayout(Panel2);
    nav->setContentsMargins(0, 2, 0, 0);
    nav->setSpacing(2);
    Label2 = groupLabel(Panel2, QStringLiteral("Label2"), tr("Paginação"));
    nav->addWidget(Label2);
    auto* navRow = new QHBoxLayout;
    navRow->setSpacing(1);
    const QSize small(navButton, navButton);
    SpeedButton3 = new PreviewButton(Panel2, QStringLiteral("SpeedButton3"), QString(), tr("Primeira página"),
                                     PreviewGlyph::First, small, navGlyph);
    SpeedButton4 = new PreviewButton(Panel2, QStringLiteral("SpeedButton4"), QString(), tr("Página anterior"),
                                     PreviewGlyph::Prior, small, navGlyph);
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->SetAlignment(Qt::AlignHCenter);
    NumEdit1->SetDecimals(0);
    NumEdit1->SetShowSeparator(true);
    NumEdit1->SetValue(1);
    QFont boldFont = NumEdit1->font();
    boldFont.setBold(true);
    NumEdit1->setFont(boldFont);
    NumEdit1->setToolTip(tr("Ir para a página ..."));
    NumEdit1->setFixedSize(kPageBoxWidth, navButton);
    SpeedButton5 = new PreviewButton(Panel2, QStringLiteral("SpeedButton5"), QString(), tr("Próxima página"),
                                     PreviewGlyph::Next, small, navGlyph);
    SpeedButton6 = new PreviewButton(Panel2, QStringLiteral("SpeedButton6"), QString(), tr("Última página"),
                                     PreviewGlyph::Last, small, navGlyph);
    for (QWidget* w :
         {static_cast<QWidget*>(SpeedButton3), static_cast<QWidget*>(SpeedButton4), static_cast<QWidget*>(NumEdit1),
          static_cast<QWidget*>(SpeedButton5), static_cast<QWidget*>(SpeedButton6)})
        navRow->addWidget(w);
    nav->addLayout(navRow);
    nav->addStretch(1);
    groups->addWidget(Panel2);

    // Zoom group: label above the fixed list.
    Panel3 = plainPanel(Panel4, QStringLiteral("Panel3"));
    auto* zoom = new QVBoxLayout(Panel3);
    zoom->setContentsMargins(0, 2, 0, 0);
    zoom->setSpacing(2);
    Label3 = groupLabel(Panel3, QStringLiteral("Label3"), tr("Zoom"));
    zoom->addWidget(Label3);
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setEditable(false);
    AdrockComboBox1->setToolTip(tr("Zoom"));
    AdrockComboBox1->setFixedSize(kZoomListWidth, navButton);
    for (const char* item : kZoomItems)
        AdrockComboBox1->addItem(tr(item), QString::fromUtf8(item));
    zoom->addWidget(AdrockComboBox1);
    zoom->addStretch(1);
    groups->addWidget(Panel3);

    bar->addWidget(Panel4, 0, Qt::AlignTop);
    bar->addStretch(1);
}

void TF_Preview::buildMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item
        = [this](const char* name, const QString& caption, const QKeySequence& key, void (TF_Preview::*handler)(QObject*)) {
              auto* a = new QAction(caption, this);
              a->setObjectName(QLatin1String(name));
              a->setShortcut(key);
              // Added to the window too, so the shortcut works without the menu open.
              addAction(a);
              PopupMenu1->addAction(a);
              connect(a, &QAction::triggered, this,
                      [this, a, handler] { vargo::ui::runGuarded(a, [this, a, handler] { (this->*handler)(a); }); });
              return a;
          };
    Imprime1 = item("Imprime1", tr("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P), &TF_Preview::Imprime1Click);
    PopupMenu1->addSeparator();
    Irparapgina1
        = item("Irparapgina1", tr("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G), &TF_Preview::Irparapgina1Click);
    Zoom1 = item("Zoom1", tr("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z), &TF_Preview::Zoom1Click);
    PopupMenu1->addSeparator();
    Sair1 = item("Sair1", tr("Sair"), QKeySequence(Qt::Key_Escape), &TF_Preview::Sair1Click);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });
}

void TF_Preview::Execute(vargo::report::Report* Report)
{
    if (!Report)
        throw std::invalid_argument("TF_Preview::Execute: no report to preview");
    ppViewer1->setReport(Report);
    exec();
}

void TF_Preview::ExecuteLastRun(vargo::report::Report* Report)
{
    m_lastRun = Report && Report->lastDocument();
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_lastRun};
    Execute(Report);
}

void TF_Preview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (!FCentred) {
        FCentred = true;
        detail::centreOnScreen(this);
    }
    vargo::ui::runGuarded(this, [this] { FormShow(this); });
    // The page box is the first control: it has the focus when the window
    // opens, which runs the report onto the viewer (NumEdit1Enter).
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::keyPressEvent(QKeyEvent* event)
{
    // Esc closes through Sair1's shortcut only; Enter presses no button.
    if (!detail::keepDialogKeys(event))
        QDialog::keyPressEvent(event);
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == NumEdit1 && event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const QAction* a : {Imprime1, Irparapgina1, Zoom1, Sair1}) {
            if (a->shortcut() == pressed) {
                event->ignore(); // not taken by the edit: the shortcut runs
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Preview::FormShow(QObject*)
{
    FExecuted = false;
    // The viewer already starts at page width: no change handler here.
    AdrockComboBox1->setCurrentIndex(0);
}

void TF_Preview::SpeedButton1Click(QObject*)
{
    ppViewer1->print();
}

void TF_Preview::SpeedButton2Click(QObject*)
{
    close();
}

void TF_Preview::SpeedButton3Click(QObject*)
{
    ppViewer1->firstPage();
}

void TF_Preview::SpeedButton4Click(QObject*)
{
    ppViewer1->priorPage();
}

void TF_Preview::SpeedButton5Click(QObject*)
{
    ppViewer1->nextPage();
}

void TF_Preview::SpeedButton6Click(QObject*)
{
    ppViewer1->lastPage();
}

void TF_Preview::B_ImprimeClick(QObject*)
{
    // The engine's own print path: its print dialog, then the printer.
    ppViewer1->print();
}

void TF_Preview::B_SairClick(QObject*)
{
    close();
}

void TF_Preview::Imprime1Click(QObject*)
{
    B_Imprime->Click();
}

void TF_Preview::Sair1Click(QObject*)
{
    B_Sair->Click();
}

void TF_Preview::Irparapgina1Click(QObject*)
{
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::Zoom1Click(QObject*)
{
    AdrockComboBox1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::NumEdit1Enter(QObject*)
{
    if (FExecuted)
        return;
    if (m_lastRun && ppViewer1->report())
        ppViewer1->receiveDocument(ppViewer1->report()->lastDocument());
    else
        ppViewer1->printToDevices();
    FExecuted = true;
}

void TF_Preview::NumEdit1Exit(QObject*)
{
    // The box holds whole numbers (0 decimals); values beyond int's range
    // are clamped before the conversion instead of overflowing it.
    const long double value = std::clamp<long double>(std::round(NumEdit1->Value()), INT_MIN, INT_MAX);
    ppViewer1->gotoPage(static_cast<int>(value));
    // The viewer shows the nearest page for a number outside the report and
    // then signals no change when that page was already shown; the box is
    // put back to the page actually shown so it never names a missing page.
    if (ppViewer1->pageCount() > 0 && NumEdit1->Value() != ppViewer1->absolutePageNo())
        NumEdit1->SetValue(ppViewer1->absolutePageNo());
}

void TF_Preview::NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)
{
    QScrollBar* vert = ppViewer1->verticalScrollBar();
    QScrollBar* horz = ppViewer1->horizontalScrollBar();
    // The keypad flag says where the key is, not which modifiers are held.
    const Qt::KeyboardModifiers mods = Shift & ~Qt::KeypadModifier;
    const int bottom = vert->maximum(); // scroll range minus the client height
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit(Sender);
        break;
    case Qt::Key_PageUp:
        if (vert->value() != 0) {
            vert->setValue(vert->value() - 10 * vert->singleStep());
        } else if (ppViewer1->absolutePageNo() > 1) {
            // Only when there is a page before this one: on page 1 the key
            // would otherwise jump to the bottom of the same page.
            ppViewer1->priorPage();
            vert->setValue(vert->maximum());
        }
        break;
    case Qt::Key_PageDown:
        if (vert->value() != bottom) {
            vert->setValue(vert->value() + 10 * vert->singleStep());
        } else if (ppViewer1->absolutePageNo() < ppViewer1->pageCount()) {
            // Likewise at the bottom of the last page: no jump to its top.
            ppViewer1->nextPage();
            vert->setValue(0);
        }
        break;
    case Qt::Key_End:
        if (mods == Qt::ControlModifier)
            ppViewer1->lastPage();
        else
            vert->setValue(bottom);
        break;
    case Qt::Key_Home:
        if (mods == Qt::ControlModifier)
            ppViewer1->firstPage();
        else
            vert->setValue(0);
        break;
    case Qt::Key_Left:
        horz->setValue(horz->value() - horz->singleStep());
        break;
    case Qt::Key_Right:
        horz->setValue(horz->value() + horz->singleStep());
        break;
    case Qt::Key_Up:
        vert->setValue(vert->value() - vert->singleStep());
        break;
    case Qt::Key_Down:
        vert->setValue(vert->value() + vert->singleStep());
        break;
    default:
        break;
    }
    // The key goes on to the edit in every case (Key is left as it is).
}

void TF_Preview::ppViewer1PageChange(QObject*)
{
    NumEdit1->SetValue(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1StatusChange(QObject*)
{
    L_Status->setText(ppViewer1->statusText());
}

void TF_Preview::AdrockComboBox1Change(QObject*)
{
    using Zoom = vargo::report::ReportViewer::ZoomMode;
    const QString item = AdrockComboBox1->currentData().toString();
    if (item == QString::fromUtf8(kZoomItems[0])) {
        ppViewer1->setZoomMode(Zoom::PageWidth);
    } else if (item == QString::fromUtf8(kZoomItems[1])) {
        ppViewer1->setZoomMode(Zoom::WholePage);
    } else if (item == QString::fromUtf8(kZoomItems[2])) {
        ppViewer1->setZoomPercentage(100);
    } else if (item.endsWith(u'%')) {
        bool ok = false;
        const int percent = item.chopped(1).toInt(&ok);
        if (ok)
            ppViewer1->setZoomPercentage(percent);
    }
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void registerPreviewWindow()
{
    // Owned by the application: a top-level window the caller releases.
    setReportPreviewFactory([] { return std::make_unique<TF_Preview>(); });
}

} // namespace vargo::forms
