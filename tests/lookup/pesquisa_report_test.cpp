// TF_PesquisaGlobal5Report: parameters and their resets, multi-select with
// the SEL column, the active/inactive filter and the row colours.
#include "lookup_support.h"

#include "vargo/lookup/C_PesquisaGlobal5Report.h"

#include "vargo/db/query.h"
#include "vargo/forms/speed_button.h"
#include "vargo/lookup/query_model.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

using vargo::lookup::TF_PesquisaGlobal5Report;

using namespace lookup_test;

namespace {

const QString kMulti = QStringLiteral("SELECT 0 SEL, CODIGO, NOME FROM VARGO.PESQ_TESTE WHERE CODIGO <> 7");
const QString kAtivo = QStringLiteral("SELECT CODIGO, NOME, ATIVO FROM VARGO.PESQ_TESTE WHERE CODIGO <> 7");

class Report : public ::testing::Test {
protected:
    void SetUp() override { criaTabela(db); }
    void marcaLinha(int linha)
    {
        auto* m = d.modelo();
        ASSERT_TRUE(m->setData(m->index(linha, 0), Qt::Checked, Qt::CheckStateRole));
    }
    int linhas() const { return d.modelo()->rowCount(); }
    QString sql() const { return d.Query->sql().text(); }

    EngineDb db;
    Erros erros;
    Mensagens mensagens;
    TF_PesquisaGlobal5Report d;
};

TEST_F(Report, MultiSelectReturnsTheResultColumnOfMarkedRows)
{
    d.parametrosPesquisa.Sql = kMulti;
    d.parametrosPesquisa.utilizaMultiplasSelecao = true;
    quandoAberto(&d, [&] {
        EXPECT_TRUE(d.pnlMultiplasSelecao->isVisible());
        EXPECT_FALSE(d.pnlAtivo->isVisible());
        EXPECT_EQ(d.ComboBox1->count(), 2) << "SEL is not searchable";
        EXPECT_EQ(d.ComboBox1->currentText(), "NOME");
        EXPECT_EQ(d.modelo()->headerData(0, Qt::Horizontal).toString(), QString());
        EXPECT_EQ(linhas(), 6);
        marcaLinha(0);
        marcaLinha(2);
        marcaLinha(5);
        EXPECT_EQ(d.modelo()->data(d.modelo()->index(2, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
        d.B_OK->Click();
    });
    const auto lista = d.Open();
    ASSERT_TRUE(lista.has_value()) << d.ultimoErro().toStdString();
    EXPECT_EQ(*lista, (QStringList{"1", "3", "6"}));
    EXPECT_FALSE(d.parametrosPesquisa.utilizaMultiplasSelecao) << "parameters reset after OK";
    EXPECT_TRUE(d.parametrosPesquisa.Sql.isEmpty());
    EXPECT_TRUE(erros.mensagens.empty());
}

TEST_F(Report, BulkMarkingAndDoubleClick)
{
    d.parametrosPesquisa.Sql = kMulti;
    d.parametrosPesquisa.utilizaMultiplasSelecao = true;
    d.parametrosPesquisa.ResultField = 2;
    quandoAberto(&d, [&] {
        d.cxGrid1->setCurrentIndex(d.modelo()->index(3, 1));
        d.b_SelecionarTodos->Click();
        EXPECT_EQ(d.cxGrid1->currentIndex().row(), 3) << "back on the remembered row";
        marcaLinha(1); // already marked: stays
        d.modelo()->setData(d.modelo()->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
        d.b_InverterSelecao->Click(); // only row 1 marked now
        d.b_DesmarcarTodos->Click();
        d.b_InverterSelecao->Click(); // all
        d.modelo()->setData(d.modelo()->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
        d.b_InverterSelecao->Click(); // only row 0
        // A double click marks its row too and confirms.
        d.cxGrid1->setCurrentIndex(d.modelo()->index(4, 1));
        emit d.cxGrid1->doubleClicked(d.modelo()->index(4, 1));
    });
    const auto lista = d.Open();
    ASSERT_TRUE(lista.has_value()) << d.ultimoErro().toStdString();
    EXPECT_EQ(*lista, (QStringList{"ALFA", "BETA NOVA"}));
}

TEST_F(Report, MarksAreLostOnASearch)
{
    d.parametrosPesquisa.Sql = kMulti;
    d.parametrosPesquisa.utilizaMultiplasSelecao = true;
    quandoAberto(&d, [&] {
        d.b_SelecionarTodos->Click();
        d.Word_Search->setText("a");
        d.B_Localiza->Click();
        EXPECT_GT(linhas(), 1);
        d.B_OK->Click();
    });
    const auto lista = d.Open();
    ASSERT_TRUE(lista.has_value());
    EXPECT_TRUE(lista->isEmpty());
}

TEST_F(Report, OneRowResultGivesTheWholeRowEvenUnmarked)
{
    d.parametrosPesquisa.Sql = QStringLiteral("SELECT 0 SEL, CODIGO, NOME FROM VARGO.PESQ_TESTE WHERE CODIGO = 4");
    d.parametrosPesquisa.utilizaMultiplasSelecao = true;
    // The first search on show finds one row and confirms it.
    const auto lista = d.Open();
    ASSERT_TRUE(lista.has_value()) << d.ultimoErro().toStdString();
    EXPECT_EQ(*lista, (QStringList{"0", "4", "D'AVILA"}));
}

TEST_F(Report, SingleSelectReturnsEveryColumnOfTheChosenRow)
{
    d.parametrosPesquisa.Sql = QStringLiteral("SELECT CODIGO, NOME, NULL OBS FROM VARGO.PESQ_TESTE");
    d.parametrosPesquisa.DefaultField = 2;
    quandoAberto(&d, [&] {
        EXPECT_FALSE(d.pnlMultiplasSelecao->isVisible());
        EXPECT_EQ(d.ComboBox1->count(), 3);
        d.Word_Search->setText("beta");
        d.B_Localiza->Click(); // two rows: stays
        ASSERT_EQ(linhas(), 2);
        d.cxGrid1->setCurrentIndex(d.modelo()->index(1, 1));
        d.B_OK->Click();
    });
    const auto lista = d.Open();
    ASSERT_TRUE(lista.has_value()) << d.ultimoErro().toStdString();
    EXPECT_EQ(*lista, (QStringList{"5", "BETA NOVA", ""}));
}

TEST_F(Report, InativoInTheSqlTurnsTheActiveFilterOn)
{
    d.parametrosPesquisa.Sql
        = QStringLiteral("SELECT CODIGO, NOME, ATIVO FROM VARGO.PESQ_TESTE WHERE CODIGO <> 7 AND 'INATIVO' IS NOT NULL");
    quandoAberto(&d, [&] {
        EXPECT_TRUE(d.pnlAtivo->isVisible());
        EXPECT_TRUE(d.chkAtivos->isVisible());
        EXPECT_EQ(d.ComboBox1->findText("ATIVO"), -1) << "the flag is not searchable";
        EXPECT_TRUE(d.cxGrid1->isColumnHidden(2));
        EXPECT_TRUE(sql().contains(" AND ATIVO = 1 ")) << sql().toStdString();
        EXPECT_EQ(linhas(), 4);
        d.chkInativos->setChecked(true); // both: no filter
        EXPECT_EQ(linhas(), 6);
        // Drawing: inactive rows red, the others black.
        auto cor
            = [&](int linha) { return d.modelo()->data(d.modelo()->index(linha, 1), Qt::ForegroundRole).value<QColor>(); };
        EXPECT_EQ(cor(0), QColor(Qt::black)); // ALFA
        EXPECT_EQ(cor(2), QColor(Qt::red)); // GAMA
        EXPECT_EQ(d.cxGrid1->palette().color(QPalette::Highlight), QColor(10, 36, 106));
        EXPECT_EQ(d.cxGrid1->palette().color(QPalette::HighlightedText), QColor(Qt::white));
        d.chkAtivos->setChecked(false); // only inactive
        EXPECT_TRUE(sql().contains(" AND ATIVO = 0 "));
        EXPECT_EQ(linhas(), 2);
        d.B_Cancela->Click();
    });
    EXPECT_FALSE(d.Open().has_value());
    EXPECT_TRUE(d.ultimoErro().isEmpty()) << "a cancel is not a failure";
    EXPECT_TRUE(erros.mensagens.empty());
}

TEST_F(Report, BothBoxesUncheckedShowTheMessageAndLeaveTheList)
{
    d.parametrosPesquisa.Sql = kAtivo;
    quandoAberto(&d, [&] {
        const QStringList antes = d.Query->sql().lines();
        const int n = linhas();
        {
            const QSignalBlocker b(d.chkAtivos);
            d.chkAtivos->setChecked(false);
        }
        d.Word_Search->setText("zzz");
        d.B_Localiza->Click();
        EXPECT_EQ(d.Query->sql().lines(), antes);
        EXPECT_EQ(linhas(), n);
        d.B_Cancela->Click();
    });
    d.Open();
    ASSERT_EQ(mensagens.textos.size(), 1u);
    EXPECT_EQ(mensagens.textos.front(), "Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
}

TEST_F(Report, StateKeptBetweenCallsAndOnlyInativosLeftSearchesTwiceOnShow)
{
    d.parametrosPesquisa.Sql = kAtivo;
    quandoAberto(&d, [&] {
        d.RadioIdentico->setChecked(true);
        d.Word_Search->setText("A");
        d.chkInativos->setChecked(true);
        d.chkAtivos->setChecked(false);
        d.B_Cancela->Click();
    });
    d.Open();
    EXPECT_TRUE(d.parametrosPesquisa.Sql.isEmpty()) << "reset on close without OK";
    ASSERT_TRUE(mensagens.textos.empty());

    d.parametrosPesquisa.Sql = kAtivo;
    quandoAberto(&d, [&] {
        EXPECT_TRUE(d.RadioIdentico->isChecked());
        EXPECT_EQ(d.Word_Search->text(), "A");
        EXPECT_TRUE(d.chkAtivos->isChecked());
        EXPECT_FALSE(d.chkInativos->isChecked());
        EXPECT_TRUE(sql().contains("WHERE \"NOME\" LIKE '%A%'")) << sql().toStdString();
        EXPECT_TRUE(sql().contains(" AND ATIVO = 1 "));
        d.B_Cancela->Click();
    });
    d.Open();
    ASSERT_EQ(mensagens.textos.size(), 1u) << "unchecking Inativos searched with neither box";
}

TEST_F(Report, HiddenBoxesStillFilter)
{
    d.parametrosPesquisa.Sql = kAtivo;
    d.parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");
    d.parametrosPesquisa.EscondeCheckAtivoInativo = true;
    quandoAberto(&d, [&] {
        EXPECT_FALSE(d.chkAtivos->isVisible());
        EXPECT_EQ(linhas(), 4);
        d.B_Cancela->Click();
    });
    d.Open();
}

TEST_F(Report, FailuresReturnNothingAndResetTheParameters)
{
    struct Caso {
        const char* nome;
        QString sql;
        bool multi;
        QString ativo;
    };
    const Caso casos[] = {
        {"bad_sql", "SELECT X FROM VARGO.NAO_EXISTE", false, {}},
        {"too_many_columns", "SELECT 1 A, 2 B, 3 C, 4 D, 5 E, 6 F, 7 G, 8 H, 9 I, 10 J FROM DUAL", false, {}},
        {"ativo_missing", "SELECT CODIGO, NOME, 'INATIVO' X FROM VARGO.PESQ_TESTE", false, {}},
        {"multi_without_sel", "SELECT CODIGO, NOME FROM VARGO.PESQ_TESTE", true, {}},
        {"ativo_not_a_name", "SELECT CODIGO, ATIVO FROM VARGO.PESQ_TESTE", false, "ATIVO = 1 OR 1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        d.parametrosPesquisa.Sql = c.sql;
        d.parametrosPesquisa.utilizaMultiplasSelecao = c.multi;
        d.parametrosPesquisa.nomeCampoAtivo = c.ativo;
        d.parametrosPesquisa.DefaultField = 7;
        EXPECT_FALSE(d.Open().has_value());
        EXPECT_FALSE(d.ultimoErro().isEmpty());
        EXPECT_FALSE(d.isVisible());
        EXPECT_TRUE(d.parametrosPesquisa.Sql.isEmpty());
        EXPECT_EQ(d.parametrosPesquisa.DefaultField.toInt(), 2);
        EXPECT_EQ(d.parametrosPesquisa.ResultField.toInt(), 1);
        EXPECT_EQ(d.parametrosPesquisa.DefaultOperator.toInt(), 3);
        EXPECT_EQ(d.parametrosPesquisa.Style, pgWordSearch);
    }
    // Nine data columns plus SEL and the flag still fit.
    d.parametrosPesquisa.Sql
        = "SELECT 0 SEL, 1 A, 2 B, 3 C, 4 D, 5 E, 6 F, 7 G, 8 H, 9 I, ATIVO FROM VARGO.PESQ_TESTE WHERE CODIGO = 1";
    d.parametrosPesquisa.utilizaMultiplasSelecao = true;
    const auto lista = d.Open();
    ASSERT_TRUE(lista.has_value()) << d.ultimoErro().toStdString();
    EXPECT_EQ(lista->size(), 11);
}

} // namespace
