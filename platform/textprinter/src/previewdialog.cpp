#include "vargo/textprinter/previewdialog.h"
#include "pagepainter_p.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <cstdlib>

namespace vargo::textprinter {

namespace {
constexpr std::array<int, 9> kZoomSteps = {25, 50, 75, 100, 125, 150, 200, 300, 400};
constexpr int kDefaultZoomIndex = 3; // 100 %
constexpr int kPaperMargin = 12; // screen pixels of grey around the sheet
constexpr int kSheetGap = 12; // screen pixels of grey between a page's sheets
} // namespace

// The page: paper colour, a frame, and the page painted at dpi x zoom. A page
// that runs on past the form's last line shows its continuation sheets below
// the first, one under the other, each framed as a sheet of its own (as the
// PDF and the printer give them).
class PreviewPage : public QWidget {
public:
    PreviewPage(const detail::PagePainter& painter, QColor paper, QWidget* parent)
        : QWidget(parent), m_painter(painter), m_paper(paper)
    {
        setObjectName(QStringLiteral("PaginaPreview"));
    }

    void showPage(int page, double dpi)
    {
        m_page = page;
        m_dpi = dpi;
        m_sheets = m_painter.sheetCount(page);
        const QSizeF in = m_painter.gridSizeInches();
        m_sheetSize = QSize(static_cast<int>(std::ceil(in.width() * dpi)), static_cast<int>(std::ceil(in.height() * dpi)));
        setFixedSize(m_sheetSize.width() + 2 * kPaperMargin,
                     m_sheets * m_sheetSize.height() + (m_sheets - 1) * kSheetGap + 2 * kPaperMargin);
        update();
    }

    int sheets() const { return m_sheets; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        p.setRenderHint(QPainter::TextAntialiasing);
        for (int s = 0; s < m_sheets; ++s) {
            const QRect sheet(QPoint(kPaperMargin, kPaperMargin + s * (m_sheetSize.height() + kSheetGap)), m_sheetSize);
            p.fillRect(sheet, m_paper);
            p.setPen(Qt::black);
            p.drawRect(sheet.adjusted(-1, -1, 0, 0));
            m_painter.paint(p, m_page, s, QPointF(sheet.topLeft()), m_dpi);
        }
    }

private:
    const detail::PagePainter& m_painter;
    QColor m_paper;
    int m_page = 0;
    int m_sheets = 1;
    QSize m_sheetSize;
    double m_dpi = 96;
};

PreviewDialog::PreviewDialog(const PrintJob& job, const PaintOptions& options, QColor paperColor, QWidget* parent)
    : QDialog(parent),
      m_job(job),
      m_painter(std::make_unique<detail::PagePainter>(job, options)),
      m_zoomIndex(kDefaultZoomIndex)
{
    setObjectName(QStringLiteral("F_PreviewTexto"));
    setWindowTitle(tr("Visualização de impressão"));
    setModal(true);

    auto button = [this](const char* name, const QString& text, const QString& tip) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus); // keys stay with the dialog's page navigation
        return b;
    };
    m_first = button("B_Primeira", QStringLiteral("|<"), tr("Primeira página (Home)"));
    m_previous = button("B_Anterior", QStringLiteral("<"), tr("Página anterior (PgUp)"));
    m_next = button("B_Proxima", QStringLiteral(">"), tr("Próxima página (PgDn)"));
    m_last = button("B_Ultima", QStringLiteral(">|"), tr("Última página (End)"));
    m_zoomOut = button("B_ZoomMenos", QStringLiteral("-"), tr("Reduzir (-)"));
    m_zoomIn = button("B_ZoomMais", QStringLiteral("+"), tr("Ampliar (+)"));
    auto* print = button("B_Imprime", tr("&Imprimir"), tr("Imprimir as páginas"));
    auto* close = button("B_Sair", tr("&Fechar"), tr("Fechar a visualização"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("L_Pagina"));
    m_zoomLabel = new QLabel(this);
    m_zoomLabel->setObjectName(QStringLiteral("L_Zoom"));

    auto* bar = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(m_first), static_cast<QWidget*>(m_previous), static_cast<QWidget*>(m_pageLabel),
                       static_cast<QWidget*>(m_next), static_cast<QWidget*>(m_last), static_cast<QWidget*>(m_zoomOut),
                       static_cast<QWidget*>(m_zoomLabel), static_cast<QWidget*>(m_zoomIn)})
        bar->addWidget(w);
    bar->addStretch(1);
    bar->addWidget(print);
    bar->addWidget(close);

    m_pageWidget = new PreviewPage(*m_painter, paperColor, this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("SB_Paginas"));
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setWidget(m_pageWidget);
    m_scroll->setFocusPolicy(Qt::NoFocus);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("L_Status"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_status);

    connect(m_first, &QPushButton::clicked, this, [this] { setPage(0); });
    connect(m_previous, &QPushButton::clicked, this, &PreviewDialog::previousPage);
    connect(m_next, &QPushButton::clicked, this, &PreviewDialog::nextPage);
    connect(m_last, &QPushButton::clicked, this, [this] { setPage(pageCount() - 1); });
    connect(m_zoomIn, &QPushButton::clicked, this, &PreviewDialog::zoomIn);
    connect(m_zoomOut, &QPushButton::clicked, this, &PreviewDialog::zoomOut);
    connect(print, &QPushButton::clicked, this, &PreviewDialog::printRequested);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    resize(1000, 760);
    refresh();
}

PreviewDialog::~PreviewDialog() = default;

int PreviewDialog::pageCount() const
{
    return m_job.pageCount();
}

int PreviewDialog::zoomPercent() const
{
    return kZoomSteps[static_cast<std::size_t>(m_zoomIndex)];
}

void PreviewDialog::setPage(int page)
{
    m_page = std::clamp(page, 0, pageCount() - 1);
    refresh();
}

void PreviewDialog::zoomIn()
{
    m_zoomIndex = std::min<int>(m_zoomIndex + 1, static_cast<int>(kZoomSteps.size()) - 1);
    refresh();
}

void PreviewDialog::zoomOut()
{
    m_zoomIndex = std::max(m_zoomIndex - 1, 0);
    refresh();
}

void PreviewDialog::setZoomPercent(int percent)
{
    int best = 0;
    for (int i = 1; i < static_cast<int>(kZoomSteps.size()); ++i) {
        if (std::abs(kZoomSteps[static_cast<std::size_t>(i)] - percent)
            < std::abs(kZoomSteps[static_cast<std::size_t>(best)] - percent))
            best = i;
    }
    m_zoomIndex = best;
    refresh();
}

void PreviewDialog::setStatusText(const QString& text)
{
    m_status->setText(text);
}

QString PreviewDialog::statusText() const
{
    return m_status->text();
}

void PreviewDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        nextPage();
        return;
    case Qt::Key_PageUp:
        previousPage();
        return;
    case Qt::Key_Home:
        setPage(0);
        return;
    case Qt::Key_End:
        setPage(pageCount() - 1);
        return;
    case Qt::Key_Plus:
        zoomIn();
        return;
    case Qt::Key_Minus:
        zoomOut();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void PreviewDialog::refresh()
{
    const double dpi = logicalDpiX() * zoomPercent() / 100.0;
    m_pageWidget->showPage(m_page, dpi);
    QString pagina = tr("Página %1 de %2").arg(m_page + 1).arg(pageCount());
    if (m_pageWidget->sheets() > 1)
        pagina += tr(" (%1 folhas)").arg(m_pageWidget->sheets());
    m_pageLabel->setText(pagina);
    m_zoomLabel->setText(QStringLiteral("%1%").arg(zoomPercent()));
    m_first->setEnabled(m_page > 0);
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < pageCount());
    m_last->setEnabled(m_page + 1 < pageCount());
    m_zoomOut->setEnabled(m_zoomIndex > 0);
    m_zoomIn->setEnabled(m_zoomIndex + 1 < static_cast<int>(kZoomSteps.size()));
}

} // namespace vargo::textprinter
