#include <vargo/report/reportviewer.h>
#include <vargo/report/pagepainter.h>

#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <cmath>

namespace vargo::report {

ReportViewer::ReportViewer(QWidget* parent)
    : QAbstractScrollArea(parent),
      m_background(palette().color(QPalette::Dark)),
      m_pageColor(palette().color(QPalette::Base))
{
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
}

ReportViewer::~ReportViewer()
{
    if (m_report && m_report->screenDevice() == this)
        m_report->setScreenDevice(nullptr);
}

void ReportViewer::setReport(Report* report)
{
    if (m_report && m_report->screenDevice() == this)
        m_report->setScreenDevice(nullptr);
    m_report = report;
    if (m_report)
        m_report->setScreenDevice(this);
}

void ReportViewer::printToDevices()
{
    if (!m_report)
        return;
    receiveDocument(m_report->generate());
}

bool ReportViewer::print()
{
    if (!m_report)
        return false;
    const bool printed = m_report->printToPrinter(absolutePageNo() > 0 ? absolutePageNo() : 1);
    if (const auto& job = m_report->lastPrintJob())
        setStatus(print::sentText(*job));
    return printed;
}

void ReportViewer::receiveDocument(std::shared_ptr<const Document> document)
{
    m_document = std::move(document);
    m_page = -1;
    if (m_document && m_document->pageCount() > 0) {
        gotoPage(1);
    } else {
        updateScrollBars();
        viewport()->update();
        setStatus(QString());
        emit pageChanged(0);
    }
}

void ReportViewer::reportDestroyed(Report* report)
{
    if (m_report == report)
        m_report = nullptr;
}

int ReportViewer::pageCount() const
{
    return m_document ? m_document->pageCount() : 0;
}

void ReportViewer::firstPage()
{
    gotoPage(1);
}
void ReportViewer::priorPage()
{
    gotoPage(absolutePageNo() - 1);
}
void ReportViewer::nextPage()
{
    gotoPage(absolutePageNo() + 1);
}
void ReportViewer::lastPage()
{
    gotoPage(pageCount());
}

void ReportViewer::gotoPage(int pageNo)
{
    const int count = pageCount();
    if (count == 0)
        return;
    // Out-of-range page numbers go to the nearest page instead of failing:
    // the preview window shows no message of its own for them.
    const int target = std::clamp(pageNo, 1, count) - 1;
    const bool changed = target != m_page;
    m_page = target;
    updateScrollBars();
    if (changed)
        verticalScrollBar()->setValue(0); // a new page shows from its top
    viewport()->update();
    setStatus(tr("Página %1 de %2").arg(m_page + 1).arg(count));
    if (changed)
        emit pageChanged(m_page + 1);
}

void ReportViewer::setZoomMode(ZoomMode mode)
{
    m_zoomMode = mode;
    updateScrollBars();
    viewport()->update();
}

void ReportViewer::setZoomPercentage(int percent)
{
    m_zoomPercent = std::clamp(percent, 1, 1000);
    m_zoomMode = ZoomMode::Percentage;
    updateScrollBars();
    viewport()->update();
}

double ReportViewer::pixelsPerMm() const
{
    const QSizeF page = m_document ? m_document->pageSize : QSizeF(210, 297);
    const QSize room = viewport()->size() - QSize(2 * m_deadSpace, 2 * m_deadSpace);
    switch (m_zoomMode) {
    case ZoomMode::PageWidth:
        return std::max(0.05, room.width() / page.width());
    case ZoomMode::WholePage:
        return std::max(0.05, std::min(room.width() / page.width(), room.height() / page.height()));
    case ZoomMode::Percentage:
        break;
    }
    return logicalDpiX() / 25.4 * m_zoomPercent / 100.0;
}

QSize ReportViewer::pagePixelSize() const
{
    const QSizeF page = m_document ? m_document->pageSize : QSizeF(210, 297);
    const double scale = pixelsPerMm();
    return QSize(static_cast<int>(std::lround(page.width() * scale)), static_cast<int>(std::lround(page.height() * scale)));
}

void ReportViewer::setDeadSpace(int pixels)
{
    m_deadSpace = std::max(0, pixels);
    updateScrollBars();
    viewport()->update();
}

void ReportViewer::setBackgroundColor(const QColor& color)
{
    m_background = color;
    viewport()->update();
}

void ReportViewer::setPageColor(const QColor& color)
{
    m_pageColor = color;
    viewport()->update();
}

void ReportViewer::setStatus(const QString& text)
{
    if (text == m_status)
        return;
    m_status = text;
    emit statusChanged(m_status);
}

void ReportViewer::updateScrollBars()
{
    // Page width mode leaves no horizontal room to scroll; taking the
    // scroll bar's width first keeps the page from flickering between sizes.
    const QSize content = pagePixelSize() + QSize(2 * m_deadSpace, 2 * m_deadSpace);
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(std::max(1, view.width() / 20));
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(std::max(1, view.height() / 20));
}

QRect ReportViewer::pageRectInViewport() const
{
    const QSize page = pagePixelSize();
    const QSize view = viewport()->size();
    int x = m_deadSpace - horizontalScrollBar()->value();
    if (page.width() + 2 * m_deadSpace < view.width())
        x = (view.width() - page.width()) / 2;
    int y = m_deadSpace - verticalScrollBar()->value();
    if (page.height() + 2 * m_deadSpace < view.height())
        y = (view.height() - page.height()) / 2;
    return QRect(QPoint(x, y), page);
}

void ReportViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), m_background);
    if (!m_document || m_page < 0 || m_page >= m_document->pageCount())
        return;
    const QRect page = pageRectInViewport();
    painter.fillRect(page.translated(3, 3), QColor(0, 0, 0, 90));
    painter.fillRect(page, m_pageColor);
    painter.setPen(Qt::black);
    painter.drawRect(page.adjusted(0, 0, -1, -1));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(page.topLeft());
    const double scale = pixelsPerMm();
    painter.scale(scale, scale);
    painter.setClipRect(QRectF(QPointF(0, 0), m_document->pageSize));
    paintPage(painter, *m_document, m_page);
}

void ReportViewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ReportViewer::scrollContentsBy(int, int)
{
    viewport()->update();
}

} // namespace vargo::report
