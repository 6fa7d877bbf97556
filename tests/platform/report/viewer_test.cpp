// The page viewer on the offscreen platform: navigation, signals, zoom and scrolling.
#include "testsupport.h"

#include <vargo/report/reportviewer.h>

#include <QApplication>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace reporttest;

namespace {

struct ViewerFixture : ::testing::Test {
    MemoryTable table{QStringLiteral("t"), {QStringLiteral("N"), QStringLiteral("V")}};
    Report report{QStringLiteral("Relatorio")};
    ReportViewer viewer;

    void SetUp() override
    {
        for (int i = 1; i <= 200; ++i)
            table.appendRow({i, i * 1234.5});
        report.setPipeline(&table);
        Band& header = report.pageHeader(QStringLiteral("header"), 14);
        auto* title
            = header.addLabel(QStringLiteral("title"), QStringLiteral("Comissões por Liquidação Analítico"), 0, 2, 196, 7);
        title->font.pointSize = 14;
        title->font.bold = true;
        title->alignment = HAlign::Center;
        auto* rule = header.add<Line>(QStringLiteral("rule"));
        rule->setGeometry(0, 11, 196, 1);
        Band& detail = report.detail(QStringLiteral("detail"), 5);
        detail.addField(QStringLiteral("n"), QStringLiteral("N"), 0, 0, 20, 4)->alignment = HAlign::Right;
        auto* v = detail.addField(QStringLiteral("v"), QStringLiteral("V"), 30, 0, 40, 4);
        v->displayFormat = QStringLiteral("#,0.00");
        v->alignment = HAlign::Right;
        auto* box = detail.add<Shape>(QStringLiteral("box"));
        box->setGeometry(80, 0.5, 3, 3);
        box->fill = QColor(200, 220, 255);
        Band& footer = report.pageFooter(QStringLiteral("footer"), 6);
        auto* page = footer.add<SystemText>(QStringLiteral("page"));
        page->what = SystemText::What::PageNofM;
        page->setGeometry(120, 1, 76, 4);
        page->alignment = HAlign::Right;
        viewer.resize(800, 600);
        viewer.setReport(&report);
        viewer.show();
    }
};

TEST_F(ViewerFixture, NavigationSignalsAndStatus)
{
    QSignalSpy pages(&viewer, &ReportViewer::pageChanged);
    QSignalSpy status(&viewer, &ReportViewer::statusChanged);
    report.deviceType = DeviceType::Screen;
    ASSERT_TRUE(report.print());
    const int count = viewer.pageCount();
    ASSERT_GE(count, 4);
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_EQ(viewer.statusText(), QStringLiteral("Página 1 de %1").arg(count));
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(pages.takeFirst().at(0).toInt(), 1);
    EXPECT_EQ(status.takeLast().at(0).toString(), QStringLiteral("Página 1 de %1").arg(count));

    struct Step {
        const char* name;
        std::function<void()> act;
        int page;
    };
    const Step steps[] = {
        {"next", [&] { viewer.nextPage(); }, 2},
        {"last", [&] { viewer.lastPage(); }, count},
        {"next past the end stays", [&] { viewer.nextPage(); }, count},
        {"prior", [&] { viewer.priorPage(); }, count - 1},
        {"go to 3", [&] { viewer.gotoPage(3); }, 3},
        {"go past the end: last page", [&] { viewer.gotoPage(999); }, count},
        {"go to 0: first page", [&] { viewer.gotoPage(0); }, 1},
        {"prior at the start stays", [&] { viewer.priorPage(); }, 1},
        {"first", [&] { viewer.firstPage(); }, 1},
    };
    int expectedSignals = 0;
    int current = 1;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        if (s.page != current)
            ++expectedSignals;
        current = s.page;
        EXPECT_EQ(viewer.absolutePageNo(), s.page);
        EXPECT_EQ(viewer.statusText(), QStringLiteral("Página %1 de %2").arg(s.page).arg(count));
        EXPECT_EQ(pages.count(), expectedSignals);
        if (!pages.isEmpty()) {
            EXPECT_EQ(pages.last().at(0).toInt(), viewer.absolutePageNo());
        }
    }
}

TEST_F(ViewerFixture, ZoomModesAndScrollPositions)
{
    viewer.printToDevices();
    ASSERT_GT(viewer.pageCount(), 0);
    const QSize view = viewer.viewport()->size();
    const QSizeF pageMm = viewer.document()->pageSize;

    viewer.setZoomMode(ReportViewer::ZoomMode::PageWidth);
    EXPECT_NEAR(viewer.pageRectInViewport().width(), view.width() - 2 * viewer.deadSpace(), 1);
    EXPECT_EQ(viewer.pageRectInViewport().left(), viewer.deadSpace());

    viewer.setZoomMode(ReportViewer::ZoomMode::WholePage);
    const QRect whole = viewer.pageRectInViewport();
    EXPECT_LE(whole.height(), view.height() - 2 * viewer.deadSpace() + 1);
    EXPECT_TRUE(QRect(QPoint(0, 0), view).contains(whole));
    EXPECT_EQ(viewer.verticalScrollBar()->maximum(), 0);

    viewer.setZoomPercentage(100);
    const double hundred = viewer.pixelsPerMm();
    EXPECT_NEAR(hundred, viewer.logicalDpiX() / 25.4, 1e-9);
    viewer.setZoomPercentage(50);
    EXPECT_NEAR(viewer.pixelsPerMm(), hundred / 2, 1e-9);
    EXPECT_EQ(viewer.zoomMode(), ReportViewer::ZoomMode::Percentage);

    // At page width the page is taller than the view: the vertical bar runs
    // from the top (0) to the bottom (maximum = range - visible height).
    viewer.setZoomMode(ReportViewer::ZoomMode::PageWidth);
    QScrollBar* bar = viewer.verticalScrollBar();
    const int contentHeight = static_cast<int>(std::lround(pageMm.height() * viewer.pixelsPerMm())) + 2 * viewer.deadSpace();
    EXPECT_EQ(bar->maximum(), contentHeight - view.height());
    EXPECT_GT(bar->singleStep(), 0);
    bar->setValue(bar->maximum());
    EXPECT_EQ(viewer.pageRectInViewport().bottom() + 1 + viewer.deadSpace(), view.height());
    bar->setValue(bar->value() - 10 * bar->singleStep());
    EXPECT_EQ(bar->value(), bar->maximum() - 10 * bar->singleStep());
    // Page Down at the bottom of page 1, as the preview window does it: the
    // next page from its top. Page Up at the top of page 2: page 1 from its bottom.
    bar->setValue(bar->maximum());
    viewer.nextPage();
    EXPECT_EQ(viewer.absolutePageNo(), 2);
    EXPECT_EQ(bar->value(), 0);
    viewer.priorPage();
    bar->setValue(bar->maximum());
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_EQ(viewer.pageRectInViewport().bottom() + 1 + viewer.deadSpace(), viewer.viewport()->height());
}

TEST_F(ViewerFixture, GrabShowsThePage)
{
    viewer.printToDevices();
    viewer.setZoomMode(ReportViewer::ZoomMode::PageWidth);
    QApplication::processEvents(); // lets the scroll bars settle
    const QImage image = viewer.grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QRect page = viewer.pageRectInViewport();
    // Dead space shows the background, the page shows its own colour, and
    // the title drew dark pixels in the page's top area.
    EXPECT_NE(image.pixelColor(5, 5), image.pixelColor(page.left() + 5, page.top() + 5));
    int dark = 0;
    for (int y = page.top(); y < page.top() + page.height() / 20; ++y) {
        for (int x = page.left(); x < page.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    }
    EXPECT_GT(dark, 50);
    const QByteArray keep = qgetenv("VARGO_REPORT_GRAB_DIR");
    if (!keep.isEmpty())
        image.save(QString::fromLocal8Bit(keep) + QStringLiteral("/report_viewer.png"));
}

TEST_F(ViewerFixture, PrintFromTheViewerOffersItsCurrentPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("current.pdf"));
    viewer.printToDevices();
    viewer.gotoPage(3);
    int offered = 0;
    report.printDialog = [&](QPrinter& printer, int pageCount) {
        offered = pageCount;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPrintRange(QPrinter::CurrentPage);
        return true;
    };
    ASSERT_TRUE(viewer.print());
    EXPECT_EQ(offered, viewer.pageCount());
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(text.count(u'\f'), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Página 3 de %1").arg(viewer.pageCount()))) << text.toStdString();
    EXPECT_EQ(viewer.absolutePageNo(), 3); // the preview stays where it was
}

TEST(ReportViewerLifetime, ReportDestroyedBeforeTheViewer)
{
    ReportViewer viewer;
    {
        Report report(QStringLiteral("short"));
        viewer.setReport(&report);
        viewer.printToDevices();
        EXPECT_EQ(viewer.pageCount(), 1);
    }
    EXPECT_EQ(viewer.report(), nullptr);
    viewer.printToDevices(); // nothing to run, no crash
    EXPECT_FALSE(viewer.print());
    EXPECT_EQ(viewer.pageCount(), 1); // the pages already shown stay
}

} // namespace
