// TF_Preview: the report preview window over a generated report of several
// pages, driven by keys and clicks on the offscreen platform.
#include "support.h"

#include "vargo/forms/U_Preview.h"
#include "vargo/forms/numedit.h"
#include "vargo/forms/speed_button.h"
#include "vargo/forms/tf_print_form5.h"
#include "vargo/report/memorytable.h"
#include "vargo/report/report.h"
#include "vargo/report/reportviewer.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

// The overload sits in Qt's namespace because gtest finds PrintTo by argument-dependent lookup, in
// the namespace where QString is declared. Placed elsewhere, it could be missed in a Qt built with
// its own namespace, and a failed comparison would not show the text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace vargo::forms;
using vargo::report::ReportViewer;

namespace {

// 150 numbered rows of 8 mm on tall narrow pages (120 × 300 mm): several
// pages, each well over twice as tall as the viewer at page width, with
// "Página N de M" in the page footer.
struct SampleReport {
    // The table is declared before the report because the report is given its address in the
    // constructor. Members are destroyed in reverse order, so the report goes first and never
    // outlives its data. The two column names are the ones the detail fields refer to.
    vargo::report::MemoryTable table{QStringLiteral("linhas"), {QStringLiteral("N"), QStringLiteral("VALOR")}};
    vargo::report::Report report{QStringLiteral("amostra")};

    SampleReport()
    {
        using namespace vargo::report;
        // Row 2 holds 2 and 2469.0. With 8 mm a row, 150 rows need 1200 mm, while a 300 mm page
        // less 12 mm of header and 8 mm of footer leaves at most 280 mm, or 35 rows. That gives at
        // least five pages, enough for the fixture's check for four.
        for (int i = 1; i <= 150; ++i)
            table.appendRow({i, i * 1234.5});
        report.setPipeline(&table);
        report.pageSetup.paper = PageSetup::Paper::Custom;
        report.pageSetup.customWidth = 120;
        report.pageSetup.customHeight = 300;
        Band& header = report.pageHeader(QStringLiteral("cabecalho"), 12);
        auto* title = header.addLabel(QStringLiteral("titulo"), QStringLiteral("Comissões por Liquidação"), 0, 2, 100, 7);
        title->font.pointSize = 14;
        title->font.bold = true;
        title->alignment = HAlign::Center;
        Band& detail = report.detail(QStringLiteral("detalhe"), 8);
        detail.addField(QStringLiteral("n"), QStringLiteral("N"), 0, 1, 20, 5)->alignment = HAlign::Right;
        auto* value = detail.addField(QStringLiteral("valor"), QStringLiteral("VALOR"), 30, 1, 40, 5);
        value->displayFormat = QStringLiteral("#,0.00");
        value->alignment = HAlign::Right;
        Band& footer = report.pageFooter(QStringLiteral("rodape"), 8);
        auto* page = footer.add<SystemText>(QStringLiteral("pagina"));
        page->what = SystemText::What::PageNofM;
        page->setGeometry(40, 1, 60, 5);
        page->alignment = HAlign::Right;
        report.deviceType = DeviceType::Screen;
    }
};

QString pdfText(const QString& file)
{
    // The last argument "-" sends the text to standard output, where it is read back as UTF-8. A
    // tool that cannot be started or needs more than 30 seconds yields an empty string, so the
    // caller's checks on the text fail instead of the test hanging.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A preview showing the sample report, as Execute shows it but without the
// modal loop, so the test drives it.
struct PreviewTest : ::testing::Test {
    // The sample comes before the window so that it is destroyed after it: the viewer in the
    // window is given a pointer to this report.
    SampleReport sample;
    TF_Preview window;

    QScrollBar* vert() const { return window.ppViewer1->verticalScrollBar(); }
    int page() const { return window.ppViewer1->absolutePageNo(); }
    int pages() const { return window.ppViewer1->pageCount(); }

    void SetUp() override
    {
        // The report is attached before the window is shown, because showing the window is what
        // runs it: right after showActive the checks expect Executed and a page count. A failed
        // ASSERT here makes gtest skip the test body, so the tests can rely on all of these
        // conditions.
        window.ppViewer1->setReport(&sample.report);
        test::showActive(&window);
        ASSERT_EQ(QApplication::focusWidget(), window.NumEdit1);
        ASSERT_TRUE(window.Executed());
        // Four pages are the least the tests can work with: they type page 4, and they start on
        // pages 2 and 3 expecting neither to be the last one.
        ASSERT_GE(pages(), 4);
        // The page at page width is taller than the viewer: there is room to scroll.
        ASSERT_GT(vert()->maximum(), 10 * vert()->singleStep());
    }

    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The key goes to whichever widget has the focus at this moment, so a test follows the
        // focus as the window moves it. A failed ASSERT leaves only this helper; the calling test
        // goes on.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key(k), mods);
    }

    void typePage(const QString& digits)
    {
        // The box must already have the focus, since Return is sent to the focused widget.
        // Selecting everything first makes the digits replace the old number: with 3 in the box,
        // typing 1 gives 1 and not a two-digit number.
        ASSERT_EQ(QApplication::focusWidget(), window.NumEdit1);
        window.NumEdit1->selectAll();
        QTest::keyClicks(window.NumEdit1, digits);
        key(Qt::Key_Return);
    }

    // Chooses a zoom item the way a user does: opens the list, clicks the item.
    void chooseZoom(const QString& item)
    {
        QComboBox* list = window.AdrockComboBox1;
        // findText compares the whole text by default, so "10%" does not match "100%". A missing
        // item gives -1 and stops the helper before the list is opened.
        const int index = list->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        list->showPopup();
        QAbstractItemView* view = list->view();
        // The item's rectangle is of use only once the popup is laid out and on screen, so the
        // click waits for that.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        const QRect cell = view->visualRect(view->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        // The popup may close after the click has returned. Waiting for it keeps the caller from
        // checking the focus or sending keys while the list is still open.
        ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }));
    }
};

TEST_F(PreviewTest, OpensOnPageOneAndRunsTheReportOncePerShowing)
{
    EXPECT_EQ(window.NumEdit1->Value(), 1);
    EXPECT_EQ(window.L_Status->text(), QStringLiteral("Página 1 de %1").arg(pages()));
    EXPECT_EQ(window.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
    EXPECT_EQ(window.ppViewer1->zoomMode(), ReportViewer::ZoomMode::PageWidth);

    // Leaving the page box and coming back does not run the report again.
    const auto first = window.ppViewer1->document();
    // The document the viewer holds stands for one run of the report. If taking the focus away and
    // giving it back started another run, the viewer would hold a different document.
    window.AdrockComboBox1->setFocus();
    window.NumEdit1->setFocus();
    EXPECT_EQ(window.ppViewer1->document(), first);

    // A new showing runs it again.
    window.hide();
    // Hiding leaves Executed true, so that flag alone cannot show that the next showing runs the
    // report. The changed document at the end of the test does.
    EXPECT_TRUE(window.Executed());
    test::showActive(&window);
    window.AdrockComboBox1->setFocus();
    window.NumEdit1->setFocus();
    EXPECT_TRUE(window.Executed());
    EXPECT_NE(window.ppViewer1->document(), first);
}

TEST_F(PreviewTest, PageBoxGoesToTheTypedPage)
{
    struct Case {
        const char* typed;
        int page; // shown, and then held by the box
    };
    const Case cases[] = {
        {"3", 3}, {"1", 1}, {"99", 0}, // past the end: the last page
        {"0", 1}, // before the start: the first page
        {"2", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A 0 in the table stands for the last page, whose number is known only after the run.
        // Typing 99 therefore expects pages(), while typing 0 expects 1, because the box corrects
        // a number outside the report to the nearest page.
        const int want = c.page ? c.page : pages();
        typePage(QString::fromLatin1(c.typed));
        EXPECT_EQ(page(), want);
        EXPECT_EQ(window.NumEdit1->Value(), want);
        EXPECT_EQ(window.L_Status->text(), QStringLiteral("Página %1 de %2").arg(want).arg(pages()));
        // Return leaves the focus in the box, which the next typePage call needs.
        EXPECT_EQ(QApplication::focusWidget(), window.NumEdit1);
    }
    // The buttons move the page and the box follows.
    const struct {
        TSpeedButton* button;
        int page;
    } clicks[] = {{window.SpeedButton6, pages()},
                  {window.SpeedButton4, pages() - 1},
                  {window.SpeedButton3, 1},
                  {window.SpeedButton5, 2}};
    // Each click starts from the page the one before it left, so the order of the rows matters. In
    // a report of five pages the steps are 5, 4, 1 and 2: last, back one, first, forward one.
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(page(), c.page);
        EXPECT_EQ(window.NumEdit1->Value(), c.page);
    }
    // Leaving the box also goes to its page.
    typePage(QStringLiteral("4"));
    // The viewer stands on page 4 when 3 is typed without Return, so only the loss of focus can
    // bring it to page 3.
    window.NumEdit1->selectAll();
    QTest::keyClicks(window.NumEdit1, QStringLiteral("3"));
    window.AdrockComboBox1->setFocus();
    EXPECT_EQ(page(), 3);
}

TEST_F(PreviewTest, PageUpAndDownScrollThenTurnThePage)
{
    // Page Down moves ten single steps: with a step of 20 the bar goes from 0 to 200. SetUp has
    // checked that the range is longer than ten steps, so the bar does not stop early at its end.
    const int step = vert()->singleStep();
    // Not at the bottom: ten lines down.
    key(Qt::Key_PageDown);
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(vert()->value(), 10 * step);
    // At the bottom of page 1: page 2 from its top.
    vert()->setValue(vert()->maximum());
    key(Qt::Key_PageDown);
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(vert()->value(), 0);
    EXPECT_EQ(window.NumEdit1->Value(), 2);
    // At the top of page 2: page 1 at its bottom.
    key(Qt::Key_PageUp);
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(vert()->value(), vert()->maximum());
    // Not at the top: ten lines up.
    key(Qt::Key_PageUp);
    EXPECT_EQ(page(), 1);
    // This position counts from the bottom of page 1, where the previous Page Up arrived by
    // turning back from page 2.
    EXPECT_EQ(vert()->value(), vert()->maximum() - 10 * step);

    // There is no page before the first or after the last: the keys stay put
    // instead of jumping to the other end of the same page.
    vert()->setValue(0);
    key(Qt::Key_PageUp);
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(vert()->value(), 0);
    window.ppViewer1->lastPage();
    vert()->setValue(vert()->maximum());
    key(Qt::Key_PageDown);
    EXPECT_EQ(page(), pages());
    EXPECT_EQ(vert()->value(), vert()->maximum());
}

TEST_F(PreviewTest, HomeEndAndArrows)
{
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        int startPage;
        int startPos; // -1: the bottom
        int page; // 0: the last page
        int pos; // -1: the bottom; -2: one line below the start
    };
    // The starts are chosen so that a key that does nothing is noticed: End begins at the top and
    // Home at the bottom, on pages that are neither first nor last. Ctrl+End has 0 for both page
    // and position, meaning the last page seen from its top. With Shift held as well, Ctrl no
    // longer changes the page.
    const Case cases[] = {
        {"Ctrl+End: last page", Qt::Key_End, Qt::ControlModifier, 2, 0, 0, 0},
        {"End: bottom of the same page", Qt::Key_End, Qt::NoModifier, 2, 0, 2, -1},
        {"Ctrl+Shift+End: only the scroll", Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, 2, 0, 2, -1},
        {"Shift+End: only the scroll", Qt::Key_End, Qt::ShiftModifier, 2, 0, 2, -1},
        {"Ctrl+Home: first page", Qt::Key_Home, Qt::ControlModifier, 3, -1, 1, 0},
        {"Home: top of the same page", Qt::Key_Home, Qt::NoModifier, 3, -1, 3, 0},
        {"Ctrl+Shift+Home: only the scroll", Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, 3, -1, 3, 0},
        {"Down: one line", Qt::Key_Down, Qt::NoModifier, 2, 0, 2, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.ppViewer1->gotoPage(c.startPage);
        // The position is set after the page, because turning a page moves the scroll bar as well.
        vert()->setValue(c.startPos < 0 ? vert()->maximum() : c.startPos);
        key(c.key, c.mods);
        EXPECT_EQ(page(), c.page ? c.page : pages());
        EXPECT_EQ(window.NumEdit1->Value(), page());
        // The markers are resolved only after the key, so -1 uses the scroll range of the page now
        // shown. The marker -2 becomes one single step, which fits because its row starts at
        // position 0.
        const int want = c.pos == -1 ? vert()->maximum() : c.pos == -2 ? vert()->singleStep() : c.pos;
        EXPECT_EQ(vert()->value(), want);
    }
    // The last row of the table left the bar one line below the top of page 2, so a single Up
    // brings it back to 0. A row added after it would change this start.
    key(Qt::Key_Up);
    EXPECT_EQ(vert()->value(), 0);

    // Sideways needs a page wider than the viewer: a smaller window.
    window.setWindowState(Qt::WindowNoState);
    // The window opens maximized, so that state is cleared before the new size is set. The wait
    // that follows is there because the platform may apply the size later.
    window.resize(560, 500);
    ASSERT_TRUE(QTest::qWaitFor([this] { return window.ppViewer1->width() < 600; }));
    // The page is 120 mm wide, so at 150% it takes 180 mm, about 680 pixels at 96 dpi. That is
    // more than the viewer's width of under 600, which leaves something to scroll.
    chooseZoom(QStringLiteral("150%"));
    QScrollBar* horz = window.ppViewer1->horizontalScrollBar();
    // The range must be longer than two steps, or the second Right would be cut short at the end
    // and the exact positions below would not hold.
    ASSERT_GT(horz->maximum(), 2 * horz->singleStep());
    horz->setValue(0);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(horz->value(), 2 * horz->singleStep());
    key(Qt::Key_Left);
    EXPECT_EQ(horz->value(), horz->singleStep());
}

TEST_F(PreviewTest, ZoomChoicesAndFocusBackInThePageBox)
{
    using Zoom = ReportViewer::ZoomMode;
    struct Case {
        const char* item;
        Zoom mode;
        int percent; // for Percentage
    };
    // "Tamanho Normal" has to come before "100%", whose scale is compared with the one it
    // recorded. The page width comes last because the window opens with it: as the first row it
    // would choose the item already set and change nothing.
    const Case cases[] = {
        {"Tamanho Normal", Zoom::Percentage, 100},
        {"Página Inteira", Zoom::WholePage, 0},
        {"10%", Zoom::Percentage, 10},
        {"25%", Zoom::Percentage, 25},
        {"50%", Zoom::Percentage, 50},
        {"75%", Zoom::Percentage, 75},
        {"100%", Zoom::Percentage, 100},
        {"150%", Zoom::Percentage, 150},
        {"Largura da Página", Zoom::PageWidth, 0},
    };
    double normalScale = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        chooseZoom(QString::fromUtf8(c.item));
        EXPECT_EQ(window.ppViewer1->zoomMode(), c.mode);
        if (c.mode == Zoom::Percentage) {
            EXPECT_EQ(window.ppViewer1->zoomPercentage(), c.percent);
        }
        // Every choice hands the focus back to the page box, so the page keys work again without a
        // click.
        EXPECT_EQ(QApplication::focusWidget(), window.NumEdit1);
        if (QString::fromUtf8(c.item) == QStringLiteral("Tamanho Normal"))
            normalScale = window.ppViewer1->pixelsPerMm();
        if (QString::fromUtf8(c.item) == QStringLiteral("100%")) {
            EXPECT_DOUBLE_EQ(window.ppViewer1->pixelsPerMm(), normalScale);
        }
    }
    // Whole page fits the page inside the viewer.
    chooseZoom(QStringLiteral("Página Inteira"));
    // The page rectangle is in viewport coordinates, as is the viewport's own rect(), so the two
    // compare directly. A scroll maximum of 0 confirms that no part of the page lies outside the
    // view.
    const QRect pageRect = window.ppViewer1->pageRectInViewport();
    EXPECT_TRUE(window.ppViewer1->viewport()->rect().contains(pageRect));
    EXPECT_EQ(window.ppViewer1->verticalScrollBar()->maximum(), 0);
}

TEST_F(PreviewTest, MenuShortcutsFromThePageBoxAndTheZoomList)
{
    int dialogs = 0;
    // The hook takes the place of the print dialog, so no real dialog blocks the test. Counting
    // its calls shows that the shortcut reached the print command, and returning false ends the
    // job there.
    sample.report.printDialog = [&](QPrinter&, int) {
        ++dialogs;
        return false; // cancelled: nothing printed
    };
    key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(window.NumEdit1->Value(), 1) << "Ctrl+P types nothing into the box";

    // Ctrl+Z moves the focus to the zoom list, and the second Ctrl+P is sent from there. This
    // shows that the shortcuts work whichever of the two controls has the focus.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), window.AdrockComboBox1);
    key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogs, 2);
    key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), window.NumEdit1);
    key(Qt::Key_Z, Qt::ControlModifier);
    // The list is closed and stands on its first item, the page width, so Down picks the second,
    // the whole page. The choice also sends the focus back to the box, and so Escape is pressed
    // there.
    key(Qt::Key_Down); // a choice by key in the list runs the zoom change too
    EXPECT_EQ(window.AdrockComboBox1->currentText(), QStringLiteral("Página Inteira"));
    EXPECT_EQ(window.ppViewer1->zoomMode(), ReportViewer::ZoomMode::WholePage);
    EXPECT_EQ(QApplication::focusWidget(), window.NumEdit1);

    key(Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

// Esc on the open zoom list closes the list; the next Esc closes the window.
TEST_F(PreviewTest, EscOnTheOpenZoomListClosesTheListOnly)
{
    QComboBox* list = window.AdrockComboBox1;
    list->setFocus();
    list->showPopup();
    QAbstractItemView* view = list->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    // The key is sent to the popup's view directly, because the open list is a window of its own.
    // The later Escape goes through key() to the focused widget and reaches the preview window.
    QTest::keyClick(view, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }));
    EXPECT_TRUE(window.isVisible());
    key(Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(PreviewTest, MenuItemsAndTheirOrder)
{
    QStringList items;
    // Each action becomes one string such as "Imprime|Ctrl+P" and a separator becomes "-", so a
    // single comparison covers texts, shortcuts and order. toString() gives the portable form of
    // the shortcut, which does not change with the system language.
    for (QAction* a : window.PopupMenu1->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text() + u'|' + a->shortcut().toString());
    EXPECT_EQ(
        items,
        (QStringList{QStringLiteral("Imprime|Ctrl+P"), QStringLiteral("-"), QStringLiteral("Ir para página ...|Ctrl+G"),
                     QStringLiteral("Zoom|Ctrl+Z"), QStringLiteral("-"), QStringLiteral("Sair|Esc")}));
    QStringList zoom;
    // The order counts as well as the texts: the shortcut test presses Down once and expects the
    // second entry to be the whole page.
    for (int i = 0; i < window.AdrockComboBox1->count(); ++i)
        zoom << window.AdrockComboBox1->itemText(i);
    EXPECT_EQ(zoom,
              (QStringList{QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                           QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                           QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%")}));
    EXPECT_FALSE(window.AdrockComboBox1->isEditable());
}

TEST_F(PreviewTest, PrintButtonUsesTheEnginePrintDialogWithTheCurrentPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("preview.pdf"));
    int offered = 0;
    // The hook plays the user's part in the dialog: it chooses a PDF file and the current page
    // only, and returns true to go ahead. It also keeps the page count it was offered, to compare
    // with the viewer's.
    sample.report.printDialog = [&](QPrinter& printer, int pageCount) {
        offered = pageCount;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPrintRange(QPrinter::CurrentPage);
        return true;
    };
    // Page 2 is chosen because it differs from the opening page; printing page 1 by default would
    // otherwise pass for printing the current one.
    typePage(QStringLiteral("2"));
    QTest::mouseClick(window.B_Imprime, Qt::LeftButton);
    EXPECT_EQ(offered, pages());
    const QString text = pdfText(file);
    // pdftotext ends every page with a form feed, so one of them means that one page was printed.
    // The footer on it still gives the total of the whole report.
    EXPECT_EQ(text.count(u'\f'), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Página 2 de %1").arg(pages()))) << text.toStdString();
    EXPECT_EQ(page(), 2);
    EXPECT_TRUE(window.isVisible());

    QTest::mouseClick(window.B_Sair, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

// Grabs the window for a look (kept in /tmp when VARGO_PREVIEW_GRAB is set)
// and checks what the picture shows: tool bar white, page white on the
// shadow-coloured background, status strip at the bottom.
TEST_F(PreviewTest, LooksAsDesigned)
{
    // A short wait lets pending layout and paint events run before the picture is taken.
    QTest::qWait(20);
    const QImage image = window.grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The value of the variable is the path to write to, and its suffix selects the image format.
    // Unset or empty, it saves nothing and the checks run all the same.
    const QByteArray keep = qgetenv("VARGO_PREVIEW_GRAB");
    if (!keep.isEmpty())
        image.save(QString::fromLocal8Bit(keep));

    EXPECT_EQ(window.ToolBar1->height(), 55);
    EXPECT_EQ(window.B_Sair->size(), QSize(65, 50));
    EXPECT_EQ(window.B_Imprime->size(), QSize(65, 50));
    for (TSpeedButton* b : {window.SpeedButton3, window.SpeedButton4, window.SpeedButton5, window.SpeedButton6}) {
        EXPECT_EQ(b->size(), QSize(25, 25)) << b->objectName().toStdString();
        EXPECT_EQ(b->iconSize(), QSize(16, 16)) << "legible: 16 pixels at 96 dpi";
        EXPECT_TRUE(b->text().isEmpty());
    }
    EXPECT_EQ(window.Panel1->height(), 15);
    // bottom() is the last pixel row, top + height - 1. In a window 500 high, a strip of 15 starts
    // at row 485 and ends at 499, the same row as the window's own.
    EXPECT_EQ(window.Panel1->geometry().bottom(), window.rect().bottom());
    EXPECT_TRUE(window.L_Status->font().bold());
    EXPECT_TRUE(window.NumEdit1->font().bold());
    EXPECT_EQ(window.NumEdit1->Alignment(), Qt::AlignHCenter);
    EXPECT_EQ(window.NumEdit1->Decimals(), 0);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Visualização"));
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window.ppViewer1->deadSpace(), 30);
    // Left to right in the tool bar: Sair, Imprime, divider, the groups.
    EXPECT_LT(window.B_Sair->x(), window.B_Imprime->x());
    EXPECT_LT(window.B_Imprime->x(), window.ToolButton7->x());
    EXPECT_LT(window.ToolButton7->x(), window.Panel4->x());
    EXPECT_LT(window.Panel2->x(), window.Panel3->x());
    EXPECT_LT(window.Label2->y(), window.NumEdit1->y());
    EXPECT_LT(window.Label3->y(), window.AdrockComboBox1->y());
    const QWidget* row[]
        = {window.SpeedButton3, window.SpeedButton4, window.NumEdit1, window.SpeedButton5, window.SpeedButton6};
    for (size_t i = 1; i < std::size(row); ++i)
        EXPECT_LT(row[i - 1]->x(), row[i]->x()) << row[i]->objectName().toStdString();

    // Points are mapped to window coordinates because the picture starts at the window's top left
    // corner. This holds at a device pixel ratio of 1, since grab() delivers device pixels.
    const QPoint toolBar = window.ToolBar1->mapTo(&window, QPoint(window.ToolBar1->width() - 5, 5));
    EXPECT_EQ(image.pixel(toolBar), QColor(Qt::white).rgb());
    // Five pixels in from the corner lies within the 30 pixels of dead space around the page, so
    // this point shows the background.
    const QPoint viewer = window.ppViewer1->viewport()->mapTo(&window, QPoint(5, 5));
    EXPECT_EQ(image.pixel(viewer), window.palette().color(QPalette::Dark).rgb());
    const QRect pageRect = window.ppViewer1->pageRectInViewport();
    EXPECT_EQ(pageRect.left(), 30);
    const QPoint onPage = window.ppViewer1->viewport()->mapTo(&window, pageRect.topLeft() + QPoint(3, 3));
    EXPECT_EQ(image.pixel(onPage), window.palette().color(QPalette::Base).rgb());
}

TEST(PreviewErrors, EngineErrorsReachTheHookAndTheWindowStays)
{
    // The hook is set up before the window so that it is in place when showing the window runs the
    // report. The PreviewTest fixture cannot serve here, because its SetUp demands a successful
    // run.
    test::RecordingHook hook;
    SampleReport sample;
    // The table has only the columns N and VALOR. Adding a field for another one is accepted here,
    // and the error comes when the report runs.
    sample.report.detail().addField(QStringLiteral("bad"), QStringLiteral("NAO_EXISTE"), 80, 1, 20, 5);
    TF_Preview window;
    window.ppViewer1->setReport(&sample.report);
    test::showActive(&window);
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_NE(hook.messages[0].find("NAO_EXISTE"), std::string::npos) << hook.messages[0];
    // A failed run leaves Executed false and no pages, yet the window stays open. The null report
    // below is refused with an exception to the direct caller, not through the hook.
    EXPECT_FALSE(window.Executed());
    EXPECT_EQ(window.ppViewer1->pageCount(), 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_THROW(window.Execute(nullptr), std::invalid_argument);
}

// The modal run: Execute returns when Esc closes the window; through
// TF_Print_Form5::Preview once the preview window is registered.
TEST(PreviewModal, ExecuteAndPreviewOfTheReportWindow)
{
    SampleReport sample;
    struct Seen {
        bool shown = false;
        int pages = 0;
        QString status;
    } seen;
    // This must be called before the modal call, which does not return until the window closes.
    // The timer fires inside the modal loop, waits until the report has run, copies what it sees
    // into seen, and sends the Escape that ends the loop.
    auto closeWhenShown = [&seen] {
        QTimer::singleShot(0, [&seen] {
            auto* preview = qobject_cast<TF_Preview*>(QApplication::activeModalWidget());
            if (!preview)
                return;
            seen.shown = QTest::qWaitForWindowActive(preview);
            (void)QTest::qWaitFor([preview] { return preview->Executed(); });
            seen.pages = preview->ppViewer1->pageCount();
            seen.status = preview->L_Status->text();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
    };

    // The pages of a run made beforehand (under the caller's progress
    // display) are shown as they are: the report does not run again.
    {
        int runs = 0;
        // The counter is a local taken by reference, so the callback is removed before this block
        // ends; the later runs of the same report would otherwise write to a variable that is
        // gone. The count of 1 comes from generate() alone.
        sample.report.beforePrint = [&runs] { ++runs; };
        const auto made = sample.report.generate();
        TF_Preview window;
        closeWhenShown();
        window.ExecuteLastRun(&sample.report);
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(seen.pages, made->pageCount());
        EXPECT_EQ(window.ppViewer1->document(), made);
        sample.report.beforePrint = nullptr;
    }

    // Clearing the results keeps values from the previous window from passing for those of the
    // next one.
    seen = {};
    {
        TF_Preview window;
        closeWhenShown();
        window.Execute(&sample.report);
        EXPECT_TRUE(seen.shown);
        EXPECT_GE(seen.pages, 4);
        EXPECT_EQ(seen.status, QStringLiteral("Página 1 de %1").arg(seen.pages));
        EXPECT_EQ(window.ppViewer1->report(), &sample.report); // attached until released
    }
    // The window was destroyed at the end of the block above, and its viewer no longer serves as
    // the report's screen device.
    EXPECT_EQ(sample.report.screenDevice(), nullptr);

    seen = {};
    registerPreviewWindow();
    TF_Print_Form5 reportWindow;
    closeWhenShown();
    reportWindow.Preview(nullptr, &sample.report);
    // The factory is shared by the whole program, so it is emptied again to keep this registration
    // from reaching other tests.
    setReportPreviewFactory({});
    EXPECT_TRUE(seen.shown);
    EXPECT_GE(seen.pages, 4);
    EXPECT_EQ(sample.report.screenDevice(), nullptr) << "the preview window was released";
}

} // namespace
