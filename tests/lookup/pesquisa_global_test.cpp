// TF_PesquisaGlobal: the caller's own query with its WordSearch parameter,
// Results, and the alternating title sort with its recovery.
#include "lookup_support.h"

#include "vargo/lookup/C_PesquisaGlobal.h"

#include "vargo/db/query.h"
#include "vargo/forms/db_grid.h"
#include "vargo/forms/speed_button.h"
#include "vargo/lookup/query_model.h"

#include <QAction>
#include <QLineEdit>
#include <QRadioButton>

using vargo::lookup::TF_PesquisaGlobal;

using namespace lookup_test;

namespace {

class PesquisaGlobal : public ::testing::Test {
protected:
    void SetUp() override
    {
        criaTabela(db);
        d.Query->sql().setText(
            QStringLiteral("SELECT CODIGO, NOME FROM VARGO.PESQ_TESTE WHERE UPPER(NOME) LIKE :WordSearch"));
        d.ResultField = 1;
        d.WordSearch = true;
    }
    QString celula(int linha, int coluna) const { return d.modelo()->data(d.modelo()->index(linha, coluna)).toString(); }

    EngineDb db;
    Erros erros;
    Mensagens mensagens;
    TF_PesquisaGlobal d;
};

TEST_F(PesquisaGlobal, WordSearchParameterByModeAndResults)
{
    struct Caso {
        const char* nome;
        QRadioButton* TF_PesquisaGlobal::*modo;
        QString texto;
        int linhas;
    };
    const Caso casos[] = {
        {"conteudo", &TF_PesquisaGlobal::RadioButton1, " et ", 2},
        {"iniciado_por", &TF_PesquisaGlobal::RadioButton2, "bet", 2},
        {"iniciado_por_misses", &TF_PesquisaGlobal::RadioButton2, "eta", 0},
        {"finalizado_por", &TF_PesquisaGlobal::RadioButton3, "ova", 1},
    };
    quandoAberto(&d, [&] {
        EXPECT_TRUE(d.Panel1->isVisible());
        EXPECT_TRUE(d.Pesquisar1->isEnabled());
        EXPECT_EQ(d.Word_Search->text(), QString()) << "emptied on show";
        EXPECT_EQ(d.modelo()->rowCount(), 6) << "the first listing matches every non-null name";
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            (d.*(c.modo))->setChecked(true);
            d.Word_Search->setText(c.texto);
            d.B_Pesquisa->Click();
            EXPECT_EQ(d.modelo()->rowCount(), c.linhas);
        }
        d.RadioButton1->setChecked(true);
        d.Word_Search->setText("gama");
        // Enter in the panel: search, then the grid takes the focus.
        d.Word_Search->setFocus();
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        EXPECT_EQ(d.modelo()->rowCount(), 1);
        EXPECT_EQ(QApplication::focusWidget(), d.DBGrid1);
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(d.Open().toLongLong(), 3);
    ASSERT_EQ(d.Results.size(), 2);
    EXPECT_EQ(d.GetResults(1).toLongLong(), 3);
    EXPECT_EQ(d.GetResults(2).toString(), "GAMA");
    EXPECT_THROW(d.GetResults(0), std::out_of_range);
    EXPECT_THROW(d.GetResults(3), std::out_of_range);

    // Cancel keeps the last results.
    quandoAberto(&d, [&] { d.B_Cancela->Click(); });
    EXPECT_TRUE(d.Open().isNull());
    EXPECT_EQ(d.GetResults(2).toString(), "GAMA");
    EXPECT_TRUE(erros.mensagens.empty());
}

TEST_F(PesquisaGlobal, WithoutWordSearchThePanelIsHidden)
{
    d.Query->sql().setText(QStringLiteral("SELECT NOME, CODIGO FROM VARGO.PESQ_TESTE ORDER BY CODIGO"));
    d.WordSearch = false;
    d.ResultField = 2;
    quandoAberto(&d, [&] {
        EXPECT_FALSE(d.Panel1->isVisible());
        EXPECT_FALSE(d.Pesquisar1->isEnabled());
        d.DBGrid1->setCurrentIndex(d.modelo()->index(1, 0));
        d.B_OK->Click();
    });
    EXPECT_EQ(d.Open().toLongLong(), 2);
}

TEST_F(PesquisaGlobal, ThreeClicksOnATitleToggleAndAnotherStartsAscending)
{
    quandoAberto(&d, [&] {
        const QString primeiro[] = {"ALFA", "delta", "ALFA"};
        for (int i = 0; i < 3; ++i) {
            d.DBGrid1TitleClick(1);
            const QString texto = d.Query->sql().text();
            EXPECT_TRUE(texto.contains(i == 1 ? "\"NOME\" DESC" : "\"NOME\" ASC")) << texto.toStdString();
            EXPECT_EQ(celula(0, 1), primeiro[i]) << "click " << i + 1;
        }
        d.DBGrid1TitleClick(0);
        EXPECT_TRUE(d.Query->sql().text().contains("\"CODIGO\" ASC"));
        EXPECT_EQ(celula(0, 0), "1");
        // The parameter survived every rewrite: the search still works.
        d.Word_Search->setText("alfa");
        d.B_Pesquisa->Click();
        EXPECT_EQ(d.modelo()->rowCount(), 1);
        d.B_Cancela->Click();
    });
    d.Open();
    EXPECT_TRUE(erros.mensagens.empty());
    EXPECT_TRUE(mensagens.textos.empty());
}

TEST_F(PesquisaGlobal, RefusedSortShowsErroNoFiltroAndRestoresTheText)
{
    // "where" inside an alias cuts the text in the wrong place: the
    // rewritten statement is refused.
    d.Query->sql().setText(QStringLiteral("SELECT NOME AS somewhere_x FROM VARGO.PESQ_TESTE"));
    d.WordSearch = false;
    quandoAberto(&d, [&] {
        const QStringList antes = d.Query->sql().lines();
        emit d.DBGrid1->TitleClick(0); // as a click on the title does
        EXPECT_EQ(d.Query->sql().lines(), antes);
        EXPECT_TRUE(d.Query->isActive());
        EXPECT_EQ(d.modelo()->rowCount(), 7);
        d.B_Cancela->Click();
    });
    d.Open();
    ASSERT_EQ(mensagens.textos.size(), 1u);
    EXPECT_EQ(mensagens.textos.front(), "Erro no filtro!");
    EXPECT_TRUE(erros.mensagens.empty()) << "ends silently";
}

} // namespace
