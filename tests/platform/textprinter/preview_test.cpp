// Preview window on the offscreen platform, driven with QTest.
#include "vargo/textprinter/previewdialog.h"
#include "vargo/textprinter/rdprint.h"
#include "vargo/textprinter/textprintererror.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vargo::textprinter;

namespace {

PrintJob threePages()
{
    PrintJob job;
    const char16_t* titles[] = {u"PRIMEIRA PAGINA", u"SEGUNDA PAGINA", u"TERCEIRA PAGINA"};
    for (int p = 0; p < 3; ++p) {
        if (p > 0)
            job.newPage();
        job.print(2, 10, titles[p], Expanded | Bold);
        job.print(4, 10, u"Produto            Quantidade      Valor");
        job.print(5, 10, u"0001 PICANHA BOVINA    12,500   1.234,50", Pitch17);
        job.print(6, 10, u"0002 COSTELA SUINA     30,000     789,00", Pitch12 | Underline);
        job.print(8, 10, u"observacao em italico", Italic);
    }
    return job;
}

template <typename T> T* child(QWidget& parent, const char* name)
{
    T* w = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

TEST(TextPrinterPreviewTest, NavigatesPagesAndZooms)
{
    const PrintJob job = threePages();
    PreviewDialog dialog(job, {}, Qt::white);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    auto* next = child<QPushButton>(dialog, "B_Proxima");
    auto* previous = child<QPushButton>(dialog, "B_Anterior");
    auto* last = child<QPushButton>(dialog, "B_Ultima");
    auto* first = child<QPushButton>(dialog, "B_Primeira");
    auto* zoomIn = child<QPushButton>(dialog, "B_ZoomMais");
    auto* zoomOut = child<QPushButton>(dialog, "B_ZoomMenos");
    auto* label = child<QLabel>(dialog, "L_Pagina");
    auto* sheet = child<QWidget>(dialog, "PaginaPreview");
    ASSERT_TRUE(next && previous && last && first && zoomIn && zoomOut && label && sheet);

    EXPECT_EQ(dialog.currentPage(), 0);
    EXPECT_EQ(label->text(), QStringLiteral("Página 1 de 3"));
    EXPECT_FALSE(previous->isEnabled());

    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(dialog.currentPage(), 1);
    EXPECT_EQ(label->text(), QStringLiteral("Página 2 de 3"));
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(dialog.currentPage(), 2);
    EXPECT_FALSE(next->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton); // disabled: stays on the last page
    EXPECT_EQ(dialog.currentPage(), 2);
    QTest::mouseClick(previous, Qt::LeftButton);
    EXPECT_EQ(dialog.currentPage(), 1);
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(dialog.currentPage(), 0);
    QTest::mouseClick(last, Qt::LeftButton);
    EXPECT_EQ(dialog.currentPage(), 2);
    QTest::keyClick(&dialog, Qt::Key_PageUp);
    EXPECT_EQ(dialog.currentPage(), 1);
    QTest::keyClick(&dialog, Qt::Key_Home);
    EXPECT_EQ(dialog.currentPage(), 0);
    QTest::keyClick(&dialog, Qt::Key_PageDown);
    EXPECT_EQ(dialog.currentPage(), 1);

    // The sheet's size follows the zoom: twice the zoom, twice the sheet (less its grey frame).
    EXPECT_EQ(dialog.zoomPercent(), 100);
    const int width100 = sheet->width();
    QTest::mouseClick(zoomOut, Qt::LeftButton);
    QTest::mouseClick(zoomOut, Qt::LeftButton);
    EXPECT_EQ(dialog.zoomPercent(), 50);
    const int width50 = sheet->width();
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    QTest::keyClick(&dialog, Qt::Key_Plus);
    QTest::keyClick(&dialog, Qt::Key_Plus);
    EXPECT_EQ(dialog.zoomPercent(), 150);
    EXPECT_NEAR(double(width100 - 24) / (width50 - 24), 2.0, 0.02);
    // 8.5 inch grid at the screen's resolution.
    EXPECT_NEAR(width100 - 24, 8.5 * dialog.logicalDpiX(), 1.0);
    dialog.setZoomPercent(100);

    QSignalSpy print(&dialog, &PreviewDialog::printRequested);
    QTest::mouseClick(child<QPushButton>(dialog, "B_Imprime"), Qt::LeftButton);
    EXPECT_EQ(print.count(), 1);
    EXPECT_TRUE(dialog.isVisible());

    // Something is drawn on the sheet: dark pixels in the top part of the page.
    const QImage image = sheet->grab().toImage();
    int dark = 0;
    for (int y = 0; y < image.height() / 6; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ++dark;
    EXPECT_GT(dark, 500);
    // Kept in the build tree to be looked at.
    dialog.grab().save(QStringLiteral("textprinter-preview.png"));

    QTest::mouseClick(child<QPushButton>(dialog, "B_Sair"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

// A page that runs on past the form's last line shows its continuation sheet
// under the first one, with what was printed below the form drawn on it.
TEST(TextPrinterPreviewTest, ContinuationSheetShowsBelowThePage)
{
    PageGeometry g;
    g.lines = 12;
    g.columns = 40;
    g.defaultCpi = 10;
    PrintJob job(g);
    job.print(1, 1, u"TOPO");
    job.print(20, 1, u"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", Bold); // line 8 of sheet 2
    job.newPage();
    job.print(1, 1, u"SEGUNDA");
    PreviewDialog dialog(job, {}, Qt::white);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* label = child<QLabel>(dialog, "L_Pagina");
    auto* page = child<QWidget>(dialog, "PaginaPreview");
    ASSERT_TRUE(label && page);
    EXPECT_EQ(label->text(), QStringLiteral("Página 1 de 2 (2 folhas)"));
    const double sheet = 2.0 * dialog.logicalDpiY(); // 12 lines at 6 lpi
    EXPECT_NEAR(page->height() - 24 - 12, 2 * sheet, 2.0);

    // Dark pixels in the band of line 20 (line 8 of the second sheet), none in
    // the same band of the first sheet, which has nothing on its line 8.
    const QImage image = page->grab().toImage();
    auto darkIn = [&](double top) {
        int dark = 0;
        for (int y = int(top); y < int(top + dialog.logicalDpiY() / 6); ++y)
            for (int x = 12; x < image.width() - 12; ++x)
                if (qGray(image.pixel(x, y)) < 100)
                    ++dark;
        return dark;
    };
    const double line8 = 7 * dialog.logicalDpiY() / 6;
    EXPECT_GT(darkIn(12 + sheet + 12 + line8), 200);
    EXPECT_EQ(darkIn(12 + line8), 0);

    QTest::keyClick(&dialog, Qt::Key_PageDown);
    EXPECT_EQ(label->text(), QStringLiteral("Página 2 de 2"));
    EXPECT_NEAR(page->height() - 24, sheet, 2.0);
}

// A failed run's job is discarded: no preview comes up, no file is written,
// and the component is ready for the next job.
TEST(TextPrinterPreviewTest, DescartarEndsTheJobWithoutAnyOutput)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (bool preview : {true, false}) {
        SCOPED_TRACE(preview ? "preview" : "file");
        TRDprint rd;
        rd.OpcoesPreview.Preview = preview;
        rd.setSaida(TRDprint::Saida::ArquivoTexto, dir.filePath(QStringLiteral("discarded.txt")));
        int previews = 0;
        QObject::connect(&rd, &TRDprint::previewAberto, [&](PreviewDialog* d) {
            ++previews;
            QTimer::singleShot(0, d, &QDialog::reject);
        });
        rd.Abrir();
        rd.Imp(1, 1, QStringLiteral("parcial"));
        rd.Descartar();
        EXPECT_FALSE(rd.aberto());
        EXPECT_EQ(previews, 0);
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
        ASSERT_NE(rd.trabalho(), nullptr);
        EXPECT_EQ(rd.trabalho()->requestCount(), 1u);
        EXPECT_NO_THROW(rd.Descartar());
        EXPECT_THROW(rd.Imp(1, 1, QStringLiteral("x")), TextPrinterError);
    }
}

TEST(TextPrinterPreviewTest, ComponentShowsPreviewInsteadOfWriting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TRDprint rd;
    rd.OpcoesPreview.Preview = true;
    rd.OpcoesPreview.Titulo = QStringLiteral("Espelho da nota");
    rd.setSaida(TRDprint::Saida::ArquivoTexto, dir.filePath(QStringLiteral("not-written.txt")));
    int pages = 0;
    QString title;
    QObject::connect(&rd, &TRDprint::previewAberto, [&](PreviewDialog* d) {
        pages = d->pageCount();
        title = d->windowTitle();
        QTimer::singleShot(0, d, [d] {
            QTest::keyClick(d, Qt::Key_End);
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("B_Sair")), Qt::LeftButton);
        });
    });
    rd.Abrir();
    rd.Imp(1, 1, QStringLiteral("um"));
    rd.Novapagina();
    rd.Imp(1, 1, QStringLiteral("dois"));
    rd.Fechar(); // returns once the modal preview is closed
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(title, QStringLiteral("Espelho da nota"));
    EXPECT_FALSE(rd.aberto());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

} // namespace
