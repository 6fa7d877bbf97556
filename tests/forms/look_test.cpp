// The look of the base windows: captions, sizes, borders, tool-bar layout
// and colours, and screenshots for a look by eye.
#include "support.h"

#include "vargo/forms/speed_button.h"
#include "vargo/forms/tf_consult_form5.h"
#include "vargo/forms/tf_global_form5.h"
#include "vargo/forms/tf_print_form5.h"
#include "vargo/forms/tf_single_form5.h"

#include <QAction>
#include <QImage>
#include <QMenu>

#include <gtest/gtest.h>

using namespace vargo::forms;

namespace {

void saveShot(QWidget* w, const char* name)
{
    const QString dir = qEnvironmentVariable("VARGO_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + "/" + name + ".png");
}

// Tool-bar glyphs: 16 pixels at 96 dpi (the test screen's), a caption line
// of 13 below, 1 above.
constexpr int kGlyph = 16;
constexpr int kButtonHeight = 1 + kGlyph + 13;

// The tool-bar panel: white strip on top, the buttons, a grey bottom line.
void expectToolBar(QWidget* window, QWidget* panel)
{
    ASSERT_EQ(window->logicalDpiY(), 96);
    EXPECT_EQ(panel->height(), 5 + kButtonHeight + 3 + 3);
    EXPECT_EQ(panel->width(), window->width());
    EXPECT_EQ(panel->mapTo(window, QPoint(0, 0)), QPoint(0, 0));
    const QImage img = window->grab().toImage();
    const int x = window->width() - 10; // right of every button
    EXPECT_EQ(QColor(img.pixel(x, 2)), QColor(Qt::white)) << "top strip";
    EXPECT_EQ(QColor(img.pixel(x, 20)), QColor(Qt::white)) << "tool bar";
    EXPECT_LT(qGray(img.pixel(x, panel->height() - 2)), 200) << "bottom line shadow";
    EXPECT_EQ(QColor(img.pixel(x, panel->height() - 1)), QColor(Qt::white)) << "bottom line highlight";
}

void expectButton(TSpeedButton* b, const char* caption, const char* hint)
{
    SCOPED_TRACE(b->objectName().toStdString());
    EXPECT_EQ(b->size(), QSize(65, kButtonHeight));
    EXPECT_EQ(b->iconSize(), QSize(kGlyph, kGlyph));
    EXPECT_EQ(b->icon().availableSizes().value(0), QSize(kGlyph, kGlyph)) << "drawn at its size, not scaled up";
    EXPECT_EQ(b->text(), QString::fromUtf8(caption));
    EXPECT_EQ(b->toolTip(), QString::fromUtf8(hint));
    EXPECT_TRUE(b->font().bold());
    EXPECT_EQ(b->font().pointSize(), 8);
    EXPECT_TRUE(b->autoRaise());
    EXPECT_FALSE(b->icon().isNull());
}

// Widgets appear left to right in the given order.
void expectOrder(std::initializer_list<QWidget*> widgets)
{
    int x = -1;
    for (QWidget* w : widgets) {
        const int wx = w->mapTo(w->window(), QPoint(0, 0)).x();
        EXPECT_GT(wx, x) << w->objectName().toStdString();
        x = wx;
    }
}

bool fixedSize(QWidget* w)
{
    return w->minimumSize() == w->maximumSize();
}

TEST(Look, GlobalForm)
{
    TF_Global_Form5 w;
    vargo::forms::test::showActive(&w);
    EXPECT_EQ(w.objectName(), "F_Global_Form5");
    EXPECT_EQ(w.windowTitle(), "<Inserir um Título>");
    EXPECT_EQ(w.size(), QSize(398, 210));
    EXPECT_TRUE(fixedSize(&w));
    expectToolBar(&w, w.Panel_ToolBar);
    EXPECT_EQ(w.Panel_TopToolBar->height(), 5);
    EXPECT_EQ(w.Bevel_Panel->height(), 3);
    EXPECT_EQ(w.Panel_Separator_1->width(), 1);
    EXPECT_EQ(w.Panel_Separator_1->parentWidget(), w.ToolBar1);
    saveShot(&w, "TF_Global_Form5");
}

TEST(Look, SingleForm)
{
    TF_Single_Form5 w;
    vargo::forms::test::showActive(&w);
    EXPECT_EQ(w.size(), QSize(398, 210));
    EXPECT_FALSE(fixedSize(&w));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    expectToolBar(&w, w.Panel_ToolBar);
    expectButton(w.B_Sair, "&Sair", "Fechar a tela");
    EXPECT_EQ(w.B_Sair->parentWidget(), w.ToolBar1);
    ASSERT_EQ(w.PopupMenu3->actions().size(), 1);
    EXPECT_EQ(w.PopupMenu3->actions().front(), w.Sair1);
    EXPECT_EQ(w.Sair1->text(), "&Sair");
    EXPECT_EQ(w.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    saveShot(&w, "TF_Single_Form5");
}

TEST(Look, ConsultForm)
{
    TF_Consult_Form5 w;
    vargo::forms::test::showActive(&w);
    EXPECT_EQ(w.windowTitle(), "F_Consult_Form5");
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(fixedSize(&w));
    expectToolBar(&w, w.Panel_ToolBar);
    expectButton(w.B_Sair, "&Sair", "Fechar a janela");
    expectButton(w.B_Localiza, "&Localizar", "Localiza um registro");
    expectButton(w.b_detalhe, "&Detalhes", "Exibir detalhes do item selecionado");
    expectButton(w.b_imprime, "&Imprime", "Imprimir os dados da consulta");
    expectButton(w.b_grafico, "&Gráfico", "Exibir o gráfico da consulta");
    EXPECT_FALSE(w.b_grafico->isVisible());
    EXPECT_EQ(w.ToolButton1->width(), 8);
    expectOrder({w.B_Sair, w.ToolButton1, w.B_Localiza, w.b_detalhe, w.b_imprime});
    saveShot(&w, "TF_Consult_Form5");
}

TEST(Look, PrintForm)
{
    TF_Print_Form5 w;
    vargo::forms::test::showActive(&w);
    EXPECT_EQ(w.objectName(), "F_Print_Form5");
    EXPECT_EQ(w.windowTitle(), "Relatorio");
    EXPECT_EQ(w.size(), QSize(481, 199));
    EXPECT_TRUE(fixedSize(&w));
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowSystemMenuHint);
    expectToolBar(&w, w.Panel_ToolBar);
    expectButton(w.B_Visualiza, "&Visualiza", "Exibir o relatório em vídeo");
    expectButton(w.B_Imprime, "&Imprime", "Imprimir o relatório");
    expectButton(w.B_Exportar, "E&xportar", "Exportar");
    expectButton(w.B_Envia, "&Envia", "Enviar E-mail");
    expectButton(w.B_Sair, "&Sair", "Fechar a janela");
    EXPECT_FALSE(w.B_Exportar->isVisible());
    EXPECT_FALSE(w.B_Envia->isVisible());
    EXPECT_EQ(w.ToolButton1->width(), 8);
    expectOrder({w.B_Visualiza, w.B_Imprime, w.B_Sair, w.ToolButton1});
    EXPECT_EQ(w.findChild<QMenu*>(), nullptr) << "no pop-up menu in a report window";
    saveShot(&w, "TF_Print_Form5");
}

TEST(Look, DisabledButtonUsesTheGreyGlyph)
{
    TF_Print_Form5 w;
    vargo::forms::test::showActive(&w);
    const QImage on = w.B_Imprime->grab().toImage();
    w.B_Imprime->setEnabled(false);
    const QImage off = w.B_Imprime->grab().toImage();
    EXPECT_NE(on, off);
    // No navy or blue is left once disabled.
    for (int y = 0; y < off.height(); ++y)
        for (int x = 0; x < off.width(); ++x) {
            const QColor c(off.pixel(x, y));
            EXPECT_FALSE(c.blue() > c.red() + 40) << x << "," << y;
            if (c.blue() > c.red() + 40)
                return;
        }
}

} // namespace
