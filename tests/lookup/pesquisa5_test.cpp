// TF_PesquisaGlobal5 and TF_PesquisaGlobal2 over a real database: the call
// contract, the search with its single-hit shortcut, the SQL text edits,
// ROWID, the case buttons and the keyboard routes.
#include "lookup_support.h"

#include "vargo/lookup/C_PesquisaGlobal2.h"
#include "vargo/lookup/C_PesquisaGlobal5.h"

#include "vargo/db/query.h"
#include "vargo/forms/db_grid.h"
#include "vargo/forms/speed_button.h"
#include "vargo/lookup/query_model.h"

#include <QAction>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <QComboBox>
#include "vargo/ui/session_translators.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>

using vargo::lookup::F_PesquisaGlobal2;
using vargo::lookup::TF_PesquisaGlobal2;
using vargo::lookup::TF_PesquisaGlobal5;

using namespace lookup_test;

namespace {

const QString kSql = QStringLiteral("SELECT CODIGO, NOME FROM VARGO.PESQ_TESTE");

int linhasWhere(const vargo::lookup::TPesquisaBase& d)
{
    int n = 0;
    for (const QString& l : d.Query->sql().lines())
        n += l.startsWith(QLatin1String("WHERE ")) ? 1 : 0;
    return n;
}

class Pesquisa5 : public ::testing::Test {
protected:
    void SetUp() override { criaTabela(db); }

    // Types `texto` into the search box and clicks Localizar.
    void busca(const QString& texto)
    {
        d.Word_Search->setText(texto);
        d.B_Localiza->Click();
    }
    QString textoSql() const { return d.Query->sql().text(); }
    int linhasGrade() const
    {
        auto* m = d.modelo();
        while (m->canFetchMore(QModelIndex()))
            m->fetchMore(QModelIndex());
        return m->rowCount();
    }

    EngineDb db;
    Erros erros;
    TF_PesquisaGlobal5 d;
};

TEST_F(Pesquisa5, CancelEscAndCloseReturnNull)
{
    const std::vector<std::pair<const char*, std::function<void(TF_PesquisaGlobal5&)>>> rotas = {
        {"B_Cancela", [](TF_PesquisaGlobal5& x) { x.B_Cancela->Click(); }},
        {"Esc_in_grid", [](TF_PesquisaGlobal5& x) { QTest::keyClick(x.DBGrid1, Qt::Key_Escape); }},
        {"Esc_in_search_box", [](TF_PesquisaGlobal5& x) { QTest::keyClick(x.Word_Search, Qt::Key_Escape); }},
        {"close", [](TF_PesquisaGlobal5& x) { x.close(); }},
    };
    for (const auto& [nome, rota] : rotas) {
        SCOPED_TRACE(nome);
        quandoAberto(&d, [&] { rota(d); });
        const QVariant v = d.Open(kSql, 1, 2, 3, pgWordSearch, QString());
        EXPECT_TRUE(v.isNull());
        EXPECT_FALSE(d.isVisible());
        EXPECT_FALSE(d.Query->isActive()) << "the query is closed after the call";
    }
    EXPECT_TRUE(erros.mensagens.empty());
}

// Esc on an open drop-down closes the drop-down; the dialog stays until the
// next Esc.
TEST_F(Pesquisa5, EscClosesAnOpenDropDownNotTheDialog)
{
    bool abertaDepois = false;
    bool listaFechada = false;
    quandoAberto(&d, [&] {
        d.ComboBox2->setFocus();
        d.ComboBox2->showPopup();
        QTest::qWait(20);
        QWidget* lista = d.ComboBox2->view();
        ASSERT_TRUE(lista->isVisible());
        QTest::keyClick(lista, Qt::Key_Escape);
        QTest::qWait(20);
        listaFechada = !lista->isVisible();
        abertaDepois = d.isVisible();
        if (d.isVisible())
            QTest::keyClick(d.ComboBox2, Qt::Key_Escape);
    });
    EXPECT_TRUE(d.Open(kSql, 1, 2, 3, pgWordSearch, QString()).isNull());
    EXPECT_TRUE(listaFechada);
    EXPECT_TRUE(abertaDepois) << "Esc on the drop-down closed the dialog";
    EXPECT_TRUE(erros.mensagens.empty());
}

// Columns fit their content up to a cap, the last one takes the rest of the
// grid; a width set by hand stays for the dialog's life; a cell cut short
// shows its whole text as a tool tip; titles read as labels; a search
// without a match says so.
TEST_F(Pesquisa5, ColumnsFitTheirContentAndASearchWithoutMatchSaysSo)
{
    const QString medio = QStringLiteral("FRANGO INTEIRO CONGELADO CAIXA 18 KG");
    const QString longo = QStringLiteral("CORTES BOVINOS RESFRIADOS A VACUO - CONTRAFILE, PICANHA, ALCATRA E MAMINHA "
                                         "EM PECAS SELECIONADAS PARA EXPORTACAO");
    db.connection().execNative(QStringLiteral("INSERT INTO VARGO__PESQ_TESTE VALUES (20, '%1', 1), (21, '%2', 1),"
                                              " (22, 'FRANGO INTEIRO RESFRIADO', 1);")
                                   .arg(medio, longo));
    const QString sql = QStringLiteral("SELECT NOME, CODIGO, NOME \"Razão Social\" FROM VARGO.PESQ_TESTE");
    QHeaderView* titulos = d.DBGrid1->horizontalHeader();
    const QFontMetrics fm = d.DBGrid1->fontMetrics();
    const int maximo = TF_PesquisaGlobal5::kLarguraMaximaColuna * d.logicalDpiX() / 96;
    quandoAberto(&d, [&] {
        EXPECT_EQ(d.modelo()->headerData(0, Qt::Horizontal).toString(), "Nome");
        EXPECT_EQ(d.modelo()->headerData(1, Qt::Horizontal).toString(), "Código");
        EXPECT_EQ(d.modelo()->headerData(2, Qt::Horizontal).toString(), "Razão Social");
        EXPECT_TRUE(titulos->stretchLastSection());
        // The longest name is cut at the cap; a code column stays narrow.
        EXPECT_EQ(titulos->sectionSize(0), maximo);
        EXPECT_LT(titulos->sectionSize(1), 120);
        EXPECT_GE(titulos->sectionSize(1), fm.horizontalAdvance(QStringLiteral("Código")));
        EXPECT_FALSE(d.avisoVazio()->isVisible());

        // The long name, cut short in its cell, shows whole as a tool tip;
        // a short one shows none.
        // The tool tip the cell asks for; empty when it asks for none (the
        // event is left unaccepted, as Qt's views do).
        auto dica = [&](int linha) {
            const QRect celula = d.DBGrid1->visualRect(d.modelo()->index(linha, 0));
            QHelpEvent e(QEvent::ToolTip, celula.center(), d.DBGrid1->viewport()->mapToGlobal(celula.center()));
            e.accept();
            QApplication::sendEvent(d.DBGrid1->viewport(), &e);
            return e.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        int linhaLonga = -1, linhaCurta = -1;
        for (int r = 0; r < d.modelo()->rowCount(); ++r) {
            const QString t = d.modelo()->index(r, 0).data().toString();
            if (t == longo)
                linhaLonga = r;
            if (t == QLatin1String("ALFA"))
                linhaCurta = r;
        }
        ASSERT_GE(linhaLonga, 0);
        ASSERT_GE(linhaCurta, 0);
        EXPECT_EQ(dica(linhaLonga), longo);
        EXPECT_EQ(dica(linhaCurta), QString());

        // A width the user drags stays through later searches.
        titulos->resizeSection(1, 77);
        busca("frango");
        EXPECT_EQ(titulos->sectionSize(1), 77);
        EXPECT_GE(titulos->sectionSize(0), fm.horizontalAdvance(medio)) << "fits the listed names";
        EXPECT_LT(titulos->sectionSize(0), maximo);

        busca("zzz");
        const QByteArray grab = qgetenv("VARGO_LOOKUP_GRAB");
        if (!grab.isEmpty())
            d.grab().save(QString::fromLocal8Bit(grab) + QStringLiteral("/pesquisa-vazia.png"));
        EXPECT_TRUE(d.avisoVazio()->isVisible());
        EXPECT_EQ(d.avisoVazio()->text(), "Nenhum registro encontrado para \"zzz\".");
        busca("beta");
        EXPECT_FALSE(d.avisoVazio()->isVisible());
        if (!grab.isEmpty())
            d.grab().save(QString::fromLocal8Bit(grab) + QStringLiteral("/pesquisa.png"));
        d.B_Cancela->Click();
    });
    d.Open(sql, 2, 1, 3, pgWordSearch, QString());
    // The next call of the same dialog keeps the user's width.
    quandoAberto(&d, [&] {
        EXPECT_EQ(titulos->sectionSize(1), 77);
        d.B_Cancela->Click();
    });
    d.Open(sql, 2, 1, 3, pgWordSearch, QString());
}

TEST_F(Pesquisa5, OkReturnsTheResultColumnOfTheCurrentRowInItsType)
{
    quandoAberto(&d, [&] {
        d.DBGrid1->setCurrentIndex(d.modelo()->index(2, 1));
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    QVariant v = d.Open(kSql, 1, 2, 3, pgWordSearch, QStringLiteral("NOME"));
    // Ordered by name: ALFA, BETA, BETA NOVA, ...
    EXPECT_EQ(v.toLongLong(), 5);
    EXPECT_EQ(v.typeId(), QMetaType::LongLong);

    quandoAberto(&d, [&] {
        d.DBGrid1->setCurrentIndex(d.modelo()->index(0, 0));
        emit d.DBGrid1->doubleClicked(d.modelo()->index(0, 0));
    });
    v = d.Open(kSql, 2, 2, 3, pgSingle, QStringLiteral("CODIGO"));
    EXPECT_EQ(v.toString(), "ALFA");
    EXPECT_EQ(v.typeId(), QMetaType::QString);
}

TEST_F(Pesquisa5, OpenBuildsTheLayoutAndTheLists)
{
    quandoAberto(&d, [&] {
        EXPECT_EQ(d.Query->sql().lines(),
                  (QStringList{"SELECT * FROM (", kSql, ")", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                               "ORDER BY \"NOME\""}));
        EXPECT_EQ(d.ComboBox1->count(), 2);
        EXPECT_EQ(d.ComboBox1->currentText(), "NOME");
        EXPECT_EQ(d.ComboBox2->currentText(), "Contendo");
        EXPECT_EQ(d.ComboBox2->itemText(0), "Iniciado");
        EXPECT_EQ(d.Tag, 1);
        EXPECT_TRUE(d.Panel1->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), d.Word_Search);
        d.B_Cancela->Click();
    });
    d.Open(kSql, 1, 2, 3, pgWordSearch, QStringLiteral(" NOME "));

    quandoAberto(&d, [&] {
        EXPECT_EQ(d.Tag, 0);
        EXPECT_FALSE(d.Panel1->isVisible());
        EXPECT_FALSE(d.Pesquisar1->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), d.DBGrid1);
        d.B_Cancela->Click();
    });
    d.Open(kSql, 1, 2, 3, pgSingle, QString());
}

TEST_F(Pesquisa5, CallersSqlErrorLeavesBeforeTheWindowShows)
{
    EXPECT_THROW(d.Open("SELECT NADA FROM VARGO.NAO_EXISTE", 1, 1, 1, pgWordSearch, QString()), std::exception);
    EXPECT_FALSE(d.isVisible());
}

TEST_F(Pesquisa5, OneMatchConfirmsAtOnceTwoStayNoneLeavesAnEmptyGrid)
{
    quandoAberto(&d, [&] { busca("gama"); });
    EXPECT_EQ(d.Open(kSql, 1, 2, 3, pgWordSearch, QString()).toLongLong(), 3);

    quandoAberto(&d, [&] {
        busca("beta");
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(linhasGrade(), 2);
        EXPECT_EQ(d.DBGrid1->currentIndex().row(), 0);
        busca("zzz");
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(linhasGrade(), 0);
        d.B_Cancela->Click();
    });
    EXPECT_TRUE(d.Open(kSql, 1, 2, 3, pgWordSearch, QString()).isNull());
}

TEST_F(Pesquisa5, SearchesAndTitleClicksKeepEachOther)
{
    quandoAberto(&d, [&] {
        busca("a");
        busca("e");
        EXPECT_EQ(linhasWhere(d), 1) << textoSql().toStdString();
        d.DBGrid1TitleClick(0); // CODIGO
        EXPECT_TRUE(textoSql().contains("WHERE Upper(\"NOME\") LIKE '%E%'")) << textoSql().toStdString();
        EXPECT_TRUE(textoSql().contains("ORDER BY \"CODIGO\""));
        busca("et");
        EXPECT_TRUE(textoSql().contains("ORDER BY \"CODIGO\"")) << textoSql().toStdString();
        EXPECT_EQ(linhasWhere(d), 1);
        d.DBGrid1TitleClick(1);
        EXPECT_EQ(d.Query->sql().lines().filter(QRegularExpression("^ORDER BY ")).size(), 1);
        EXPECT_TRUE(textoSql().contains("ORDER BY \"NOME\""));
        // Both matches of "et", now by name.
        EXPECT_EQ(d.modelo()->data(d.modelo()->index(0, 1)).toString(), "BETA");
        d.B_Cancela->Click();
    });
    d.Open(kSql, 1, 2, 3, pgWordSearch, QString());
    EXPECT_TRUE(erros.mensagens.empty());
}

// In another language the titles and the field list speak it, and the
// search still names the field as the statement gives it.
TEST_F(Pesquisa5, TitlesFollowTheSessionLanguageAndTheSearchNamesTheField)
{
    vargo::ui::SessionTranslators idioma;
    idioma.setLanguage(3);
    ASSERT_TRUE(idioma.programTextsLoaded());
    const QString sql = QStringLiteral("SELECT CODIGO \"Código\", NOME \"Razão Social\", 1 \"Sem Tradução\" FROM "
                                       "VARGO.PESQ_TESTE");
    quandoAberto(&d, [&] {
        auto* m = d.modelo();
        EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Code");
        EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Company name");
        EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "Sem Tradução") << "an unknown title shows as written";
        EXPECT_EQ(d.ComboBox1->currentText(), "Company name");
        EXPECT_EQ(d.ComboBox1->currentData().toString(), "Razão Social");
        busca("et");
        EXPECT_TRUE(textoSql().contains("\"Razão Social\"")) << textoSql().toStdString();
        EXPECT_EQ(linhasGrade(), 2) << textoSql().toStdString();
        d.B_Cancela->Click();
    });
    d.Open(sql, 1, 2, 3, pgWordSearch, QString());
    EXPECT_TRUE(erros.mensagens.empty());
}

TEST_F(Pesquisa5, QuotesAndInjectionAreSearchedAsTyped)
{
    db.connection().execNative(
        QStringLiteral("INSERT INTO VARGO__PESQ_TESTE VALUES (8, 'X''; DROP TABLE VARGO.PESQ_TESTE; --', 1)"));
    quandoAberto(&d, [&] { busca("d'avila"); });
    EXPECT_EQ(d.Open(kSql, 1, 2, 3, pgWordSearch, QString()).toLongLong(), 4);

    quandoAberto(&d, [&] { busca("'; DROP TABLE VARGO.PESQ_TESTE; --"); });
    EXPECT_EQ(d.Open(kSql, 1, 2, 3, pgWordSearch, QString()).toLongLong(), 8) << "found as typed";

    quandoAberto(&d, [&] {
        d.RadioIdentico->setChecked(true);
        d.ComboBox2->setCurrentText("=");
        busca("x' OR '1'='1");
        EXPECT_EQ(linhasGrade(), 0);
        d.B_Cancela->Click();
    });
    d.Open(kSql, 1, 2, 3, pgWordSearch, QString());
    EXPECT_TRUE(erros.mensagens.empty()) << erros.mensagens.front();
    EXPECT_EQ(contaLinhas("VARGO.PESQ_TESTE"), 8) << "nothing was dropped or changed";
}

TEST_F(Pesquisa5, RowidIsHiddenAndNotOfferedYetReturnable)
{
    const QString sql = QStringLiteral("SELECT ROWID, CODIGO, NOME FROM VARGO.PESQ_TESTE");
    quandoAberto(&d, [&] {
        EXPECT_EQ(d.ComboBox1->count(), 2);
        EXPECT_EQ(d.ComboBox1->findText("ROWID", Qt::MatchFixedString), -1);
        // DefaultField 3 counts ROWID: NOME.
        EXPECT_EQ(d.ComboBox1->currentText(), "NOME");
        EXPECT_TRUE(d.DBGrid1->isColumnHidden(0));
        busca("gama");
    });
    const QVariant v = d.Open(sql, 1, 3, 3, pgWordSearch, QString());
    EXPECT_EQ(v.toLongLong(), 3); // the table's rowid is its integer key

    quandoAberto(&d, [&] {
        d.DBGrid1TitleClick(1);
        EXPECT_FALSE(d.DBGrid1->isColumnHidden(0));
        EXPECT_TRUE(d.DBGrid1->isColumnHidden(1)) << "hidden again after every open, in any case";
        d.B_Cancela->Click();
    });
    d.Open(QStringLiteral("SELECT CODIGO, rowid FROM VARGO.PESQ_TESTE"), 1, 1, 3, pgWordSearch, QString());
}

TEST_F(Pesquisa5, CaseButtons)
{
    struct Caso {
        const char* nome;
        QRadioButton* TF_PesquisaGlobal5::*botao;
        QString texto;
        QVariant esperado; // the single hit, or null when nothing matches
    };
    const Caso casos[] = {
        {"maiusculas_lower_text_finds_upper_data", &TF_PesquisaGlobal5::RadioMaiuscula, "alfa", 1},
        {"maiusculas_finds_lower_data", &TF_PesquisaGlobal5::RadioMaiuscula, "DELTA", 6},
        {"minusculas", &TF_PesquisaGlobal5::RadioMinuscula, "ALFA", 1},
        {"identico_as_typed_misses", &TF_PesquisaGlobal5::RadioIdentico, "alfa", QVariant()},
        {"identico_as_typed_hits", &TF_PesquisaGlobal5::RadioIdentico, "delt", 6},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        quandoAberto(&d, [&] {
            (d.*(c.botao))->setChecked(true);
            busca(c.texto);
            if (d.isVisible())
                d.B_Cancela->Click();
        });
        const QVariant v = d.Open(kSql, 1, 2, 3, pgWordSearch, QString());
        EXPECT_EQ(v.isNull(), c.esperado.isNull());
        if (!c.esperado.isNull()) {
            EXPECT_EQ(v.toLongLong(), c.esperado.toLongLong());
        }
    }
}

TEST_F(Pesquisa5, EnterInAnEmptyBoxStillSearchesF3Too)
{
    quandoAberto(&d, [&] {
        d.Word_Search->clear();
        EXPECT_FALSE(d.B_Localiza->isEnabled());
        d.Word_Search->setFocus();
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible()) << "Enter in the box searches, it does not confirm";
        EXPECT_TRUE(textoSql().contains("LIKE '%%'")) << textoSql().toStdString();
        EXPECT_EQ(linhasGrade(), 6) << "every non-null name";
        EXPECT_EQ(QApplication::focusWidget(), d.DBGrid1);

        d.Word_Search->setText("alf");
        EXPECT_TRUE(d.B_Localiza->isEnabled());
        QTest::keyClick(d.DBGrid1, Qt::Key_F3);
    });
    EXPECT_EQ(d.Open(kSql, 1, 2, 3, pgWordSearch, QString()).toLongLong(), 1);
    EXPECT_TRUE(erros.mensagens.empty());
}

// Between calls the case buttons stay as the user left them; the search box
// starts empty (a text left there was never applied to the new list).
TEST_F(Pesquisa5, StateBetweenCallsKeepsCaseButtonsAndEmptiesTheSearchBox)
{
    quandoAberto(&d, [&] {
        d.Word_Search->setText("be");
        d.RadioIdentico->setChecked(true);
        d.B_Cancela->Click();
    });
    d.Open(kSql, 1, 2, 3, pgWordSearch, QString());
    quandoAberto(&d, [&] {
        EXPECT_TRUE(d.Word_Search->text().isEmpty());
        EXPECT_FALSE(d.B_Localiza->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), d.Word_Search);
        EXPECT_EQ(linhasGrade(), 7) << "the whole list";
        EXPECT_TRUE(d.RadioIdentico->isChecked());
        EXPECT_EQ(linhasWhere(d), 0) << "Open rebuilds the text";
        d.B_Cancela->Click();
    });
    d.Open(kSql, 1, 2, 3, pgWordSearch, QString());
}

TEST_F(Pesquisa5, BadSearchReachesTheErrorHookAndTheDialogStaysOpen)
{
    quandoAberto(&d, [&] {
        d.ComboBox1->clear();
        d.ComboBox1->addItem("NAO_EXISTE");
        d.Word_Search->setText("x");
        d.B_Localiza->click(); // a user's click: errors go to the hook
        EXPECT_EQ(erros.mensagens.size(), 1u);
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(d.Query->isActive());
        EXPECT_EQ(d.modelo()->rowCount(), 0);
        d.B_Cancela->Click();
    });
    d.Open(kSql, 1, 2, 3, pgWordSearch, QString());
}

// ---------------------------------------------------------------- TF_PesquisaGlobal2

class Pesquisa2 : public ::testing::Test {
protected:
    void SetUp() override { criaTabela(db); }
    EngineDb db;
    Erros erros;
    TF_PesquisaGlobal2 d;
};

TEST_F(Pesquisa2, OwnOperatorOrderRowidShownAndNoSingleHitShortcut)
{
    quandoAberto(&d, [&] {
        EXPECT_EQ(d.ComboBox2->currentText(), "Contendo") << "DefaultOperator 1 in this member";
        EXPECT_EQ(d.ComboBox1->itemText(0).toUpper(), "ROWID");
        EXPECT_EQ(d.ComboBox1->currentText(), "NOME");
        EXPECT_FALSE(d.DBGrid1->isColumnHidden(0));
        EXPECT_EQ(d.Query->sql().count(), 5) << "no ORDER BY line at open";
        EXPECT_TRUE(d.B_Pesquisa->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), d.Word_Search);
        d.Word_Search->setText("gama");
        d.B_Pesquisa->Click();
        EXPECT_TRUE(d.isVisible()) << "one match does not confirm in this member";
        d.B_Pesquisa->Click();
        EXPECT_EQ(linhasWhere(d), 1);
        d.DBGrid1->setFocus();
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    const QVariant v = d.Open(QStringLiteral("SELECT ROWID, NOME FROM VARGO.PESQ_TESTE"), 2, 2, 1, pgWordSearch);
    EXPECT_EQ(v.toString(), "GAMA");
    EXPECT_TRUE(erros.mensagens.empty());
}

TEST_F(Pesquisa2, ASecondCallWhileOpenIsRefusedAndLeavesTheFirstAsItIs)
{
    quandoAberto(&d, [&] {
        try {
            d.Open(kSql, 1, 1, 1, pgSingle);
            ADD_FAILURE() << "a second call was accepted";
        } catch (const std::logic_error& e) {
            EXPECT_EQ(std::string(e.what()), "F_PesquisaGlobal2 is already open: one call at a time");
        }
        EXPECT_TRUE(d.Query->isActive());
        EXPECT_EQ(d.Tag, 1);
        EXPECT_TRUE(d.Panel1->isVisible());
        d.B_Cancela->Click();
    });
    EXPECT_TRUE(d.Open(QStringLiteral("SELECT ROWID, NOME FROM VARGO.PESQ_TESTE"), 2, 2, 1, pgWordSearch).isNull());
    EXPECT_FALSE(d.Query->isActive());
}

} // namespace
