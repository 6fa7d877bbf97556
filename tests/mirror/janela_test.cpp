// The host's mirror window on the offscreen platform: the company's invoices
// in the grid and the selection handed to the export.

#include "mirror/espelho_window.h"
#include "fixture.h"

#include "mirror/espelho_layouts.h"

#include "vargo/textprinter/previewdialog.h"
#include "vargo/ui/exception_hook.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPixmap>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

/// Answers the window's modal dialogs as a user would, recording each one:
/// the preview is closed, a message box is read and confirmed.
class Usuario {
public:
    Usuario()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* preview = qobject_cast<vargo::textprinter::PreviewDialog*>(w)) {
                vistos << QStringLiteral("preview");
                preview->reject();
            } else if (auto* caixa = qobject_cast<QMessageBox*>(w)) {
                vistos << caixa->text();
                caixa->accept();
            }
        });
        m_timer.start(20);
    }
    QStringList vistos;

private:
    QTimer m_timer;
};

/// The window's tests run the layouts linked into them.
EspelhoWindow::Exportacao exportacaoLigada(const LayoutEspelho& layout)
{
    if (QLatin1String(layout.nome) == QLatin1String("palmeno"))
        return exportaPalmeno;
    throw std::runtime_error("layout not linked into the test");
}

TEST(JanelaEspelho, ListsTheCompanyInvoicesAndReturnsTheSelectedKeys)
{
    MirrorDb m;
    for (int i = 1; i <= 3; ++i) {
        NotaSpec n;
        n.seq = 10 + i;
        n.numero = 400 - i; // keys and numbers in opposite orders
        m.nota(n);
    }
    NotaSpec outra;
    outra.seq = 20;
    outra.numero = 1;
    outra.empresa = 2;
    m.nota(outra);

    EspelhoWindow w(1);
    w.show();
    ASSERT_EQ(w.grade()->rowCount(), 3);
    // Ascending invoice number, as the browse query orders them.
    EXPECT_EQ(w.grade()->item(0, 0)->text(), QStringLiteral("397"));
    EXPECT_EQ(w.grade()->item(2, 0)->text(), QStringLiteral("399"));
    EXPECT_EQ(w.grade()->item(0, 3)->text(), QStringLiteral("MERCADO BOA CARNE LTDA"));
    EXPECT_EQ(w.layouts()->count(), 5);
    EXPECT_EQ(w.layouts()->currentText(), QStringLiteral("Palmeno"));

    w.grade()->selectRow(0);
    w.grade()->setSelectionMode(QAbstractItemView::MultiSelection);
    w.grade()->selectRow(2);
    EXPECT_EQ(w.selecionadas(), (QList<double>{13, 11}));
    if (qEnvironmentVariableIsSet("VARGO_GRAB"))
        w.grab().save(QString::fromLocal8Bit(qgetenv("VARGO_GRAB")));
}

// The keyboard way to the buttons: rows picked with the mouse (click, then
// Shift+click), Tab goes to the first button and the rows stay picked.
TEST(JanelaEspelho, TabLeavesTheGridForTheButtonsKeepingTheSelection)
{
    MirrorDb m;
    for (int i = 1; i <= 4; ++i) {
        NotaSpec n;
        n.seq = i;
        n.numero = 200 + i;
        m.nota(n);
    }
    EspelhoWindow w(1);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTableWidget* g = w.grade();
    auto centro = [g](int linha) { return g->visualItemRect(g->item(linha, 1)).center(); };
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, centro(0));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ShiftModifier, centro(2));
    ASSERT_EQ(w.selecionadas(), (QList<double>{1, 2, 3}));
    ASSERT_EQ(QApplication::focusWidget(), g);

    QTest::keyClick(g, Qt::Key_Tab);
    QWidget* foco = QApplication::focusWidget();
    ASSERT_TRUE(foco);
    EXPECT_EQ(foco->objectName(), QStringLiteral("B_Visualizar"));
    EXPECT_EQ(w.selecionadas(), (QList<double>{1, 2, 3}));
    // Shift+Tab comes back into the grid; the selection is still whole.
    QTest::keyClick(foco, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), g);
    EXPECT_EQ(w.selecionadas(), (QList<double>{1, 2, 3}));
}

// After the preview, one message lists every invoice whose items passed the
// form's item area; a run without such invoices shows none.
TEST(JanelaEspelho, AfterThePreviewOneMessageListsTheOversizeInvoices)
{
    MirrorDb m;
    const int itens[] = {16, 3, 20};
    for (int i = 0; i < 3; ++i) {
        NotaSpec n;
        n.seq = i + 1;
        n.numero = 101 + i;
        n.itens = itens[i];
        m.nota(n);
    }
    EspelhoWindow w(1);
    w.setBuscaExportacao(exportacaoLigada);
    w.show();
    w.grade()->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int r = 0; r < 3; ++r)
        w.grade()->selectRow(r);
    {
        Usuario u;
        EXPECT_TRUE(w.imprime(true));
        ASSERT_EQ(u.vistos.size(), 2) << u.vistos.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(u.vistos[0], QStringLiteral("preview"));
        EXPECT_TRUE(u.vistos[1].startsWith(QStringLiteral("As notas 101, 103 têm mais itens do que cabem na área de "
                                                          "itens do formulário Palmeno")))
            << u.vistos[1].toStdString();
    }
    w.grade()->clearSelection();
    w.grade()->selectRow(1);
    {
        Usuario u;
        EXPECT_TRUE(w.imprime(true));
        EXPECT_EQ(u.vistos, QStringList{QStringLiteral("preview")});
    }
}

// An invoice that cannot print (its customer row is missing) ends the run
// with an error naming it, through the application's error window: no
// preview of a blank page, no warning about oversize invoices.
TEST(JanelaEspelho, BadInvoiceReachesTheErrorWindowWithoutAPreview)
{
    MirrorDb m;
    NotaSpec n;
    n.numero = 101;
    n.itens = 16;
    m.nota(n);
    EspelhoWindow w(1);
    w.setBuscaExportacao(exportacaoLigada);
    w.show();
    w.grade()->selectRow(0);
    m.db.exec(QStringLiteral("DELETE FROM VARGO_FIN.CLIENTE WHERE CODIGO_CLIENTE = 1"));

    QStringList erros;
    vargo::ui::setApplicationExceptionHandler([&erros](QObject* sender, std::exception_ptr e) {
        EXPECT_NE(qobject_cast<EspelhoWindow*>(sender), nullptr);
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            erros << QString::fromUtf8(x.what());
        }
    });
    Usuario u;
    EXPECT_FALSE(w.imprime(true));
    vargo::ui::setApplicationExceptionHandler({});
    EXPECT_EQ(u.vistos, QStringList());
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(
        erros[0].contains(QStringLiteral("invoice 101 cannot be printed: its customer 1 is not in the customer register")))
        << erros[0].toStdString();
}

} // namespace
