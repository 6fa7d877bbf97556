#pragma once

#include "vargo/textprinter/outputs.h"
#include "vargo/textprinter/printjob.h"

#include <QColor>
#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;

namespace vargo::textprinter {

namespace detail {
class PagePainter;
}
class PreviewPage;

// Modal preview of a closed job: the pages at true geometry on the screen's
// resolution times the zoom, with page navigation, zoom and a print button.
// Keys: PgUp/PgDn previous/next page, Home/End first/last, + and - zoom.
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    PreviewDialog(const PrintJob& job, const PaintOptions& options, QColor paperColor, QWidget* parent = nullptr);
    ~PreviewDialog() override;

    int currentPage() const { return m_page; } // 0-based
    int pageCount() const;
    int zoomPercent() const;

    void setPage(int page); // clamped to the job's pages
    void nextPage() { setPage(m_page + 1); }
    void previousPage() { setPage(m_page - 1); }
    void zoomIn();
    void zoomOut();
    void setZoomPercent(int percent); // snapped to the nearest zoom step

    // The line under the pages that tells how the last print went.
    void setStatusText(const QString& text);
    QString statusText() const;

signals:
    // The user pressed the print button; the dialog stays open.
    void printRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    const PrintJob& m_job;
    std::unique_ptr<detail::PagePainter> m_painter;
    int m_page = 0;
    int m_zoomIndex;
    PreviewPage* m_pageWidget = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_pageLabel = nullptr;
    QLabel* m_zoomLabel = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_last = nullptr;
    QPushButton* m_zoomIn = nullptr;
    QPushButton* m_zoomOut = nullptr;
};

} // namespace vargo::textprinter
