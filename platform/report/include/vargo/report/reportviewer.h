#pragma once

#include <vargo/report/document.h>
#include <vargo/report/report.h>

#include <QAbstractScrollArea>
#include <QColor>

#include <memory>

namespace vargo::report {

// Shows the pages of a report one at a time, centred with dead space around
// the page. It is the report's screen device: Report::print() with the Screen
// device, or printToDevices(), fills it.
class ReportViewer : public QAbstractScrollArea, public ScreenDevice {
    Q_OBJECT
public:
    enum class ZoomMode { PageWidth, WholePage, Percentage };

    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    Report* report() const { return m_report; }
    // Attaches a report (not owned) and becomes its screen device.
    void setReport(Report* report);

    // Runs the report onto this viewer.
    void printToDevices();
    // The report's own print path (printer, with its print dialog); the
    // dialog offers the page shown as the current page. A job a print queue
    // accepted is named in the status text.
    bool print();

    void receiveDocument(std::shared_ptr<const Document> document) override;
    void reportDestroyed(Report* report) override;
    std::shared_ptr<const Document> document() const { return m_document; }

    int pageCount() const;
    int absolutePageNo() const { return m_page + 1; } // 1-based; 0 when empty
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // Pages outside 1..pageCount go to the nearest existing page.
    void gotoPage(int pageNo);

    ZoomMode zoomMode() const { return m_zoomMode; }
    int zoomPercentage() const { return m_zoomPercent; }
    void setZoomMode(ZoomMode mode);
    void setZoomPercentage(int percent);
    // Scale actually used, in pixels per millimetre.
    double pixelsPerMm() const;

    int deadSpace() const { return m_deadSpace; }
    void setDeadSpace(int pixels);
    void setBackgroundColor(const QColor& color);
    void setPageColor(const QColor& color);

    QString statusText() const { return m_status; }

    // Page rectangle in viewport coordinates (for checks and hit tests).
    QRect pageRectInViewport() const;

signals:
    void pageChanged(int absolutePageNo);
    void statusChanged(const QString& status);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollBars();
    void setStatus(const QString& text);
    QSize pagePixelSize() const;

    Report* m_report = nullptr;
    std::shared_ptr<const Document> m_document;
    int m_page = -1;
    ZoomMode m_zoomMode = ZoomMode::PageWidth;
    int m_zoomPercent = 100;
    int m_deadSpace = 30;
    QColor m_background;
    QColor m_pageColor;
    QString m_status;
};

} // namespace vargo::report
