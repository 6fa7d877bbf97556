// The host's mirror window on the offscreen platform: the company's invoices
// in the grid and the selection handed to the export.

#include "espelho_window.h"
#include "fixture.h"

#include <QComboBox>
#include <QPixmap>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

TEST(JanelaEspelho, ListsTheCompanyInvoicesAndReturnsTheSelectedKeys)
{
    MirrorDb m;
    for (int i = 1; i <= 3; ++i) {
        NotaSpec n;
        n.seq = 10 + i;
        n.numero = 400 - i;   // keys and numbers in opposite orders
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

} // namespace
