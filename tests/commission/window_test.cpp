// The commission window driven like a user: defaults, the team and agent
// boxes with their look-ups, the rate box, the validations of preview and
// export, and the server clock check of the modal entry.
#include "fixture.h"
#include "vargo/commission/U_RComissoesLiquidacaoNovo.h"
#include "vargo/forms/U_RelatorioExportar.h"
#include "vargo/forms/date_box.h"
#include "vargo/commission/preview.h"
#include "vargo/report/reportviewer.h"
#include "vargo/forms/numedit.h"
#include "vargo/forms/speed_button.h"
#include "vargo/ui/abort.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vargo::commission;
using namespace commissiontest;

namespace {

// One message box the window asked for, recorded by the hook that prepara installs instead of
// being shown. The tests index the list, so the order of the records is the order in which the
// window spoke.
struct Mensagem {
    QMessageBox::Icon icon;
    QString texto;
};

// Each test gets its own database and its own shown window. What would stop for a person (message
// box, report display, code search) goes through hooks: a test sets resposta and escolha
// beforehand, acts on the window, then reads mensagens, pesquisas, exibidos and ultimo.
class CommissionWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scenario goes in before the window exists, so that what the window reads while it is
        // built or shown, such as the company list, finds its rows.
        db.connection().execNative(cenarioRelatorio());
        w = std::make_unique<TF_RComissoesLiquidacaoNovo>();
        // The hooks are set before show(), so a message raised while the window comes up is
        // recorded and does not block the run.
        prepara(*w);
        w->show();
        // Qt delivers focus changes inside an active window. Without this wait, sai() and the
        // checks on focusWidget() would depend on timing.
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, so the lists that the hooks write to would go
        // before the window. Resetting here ends the window while those lists and the database are
        // still alive.
        w.reset();
        // The offset is set through a free function and outlives the fixture, so it is put back to
        // zero or the next test would start with a shifted clock.
        vargo::engine::setServerClockOffset(0);
    }

    // Takes the window as a parameter because the modal entry test builds windows of its own and
    // needs the same hooks on them.
    void prepara(TF_RComissoesLiquidacaoNovo& j)
    {
        // Every question gets the same answer, whatever buttons it offers. The answer is read when
        // the question comes, so a test can change resposta between two clicks on the same window.
        j.Mensagem = [this](QMessageBox::Icon icon, const QString& texto, QMessageBox::StandardButtons) {
            mensagens.push_back({icon, texto});
            return resposta;
        };
        // Generates the whole report without opening a preview. The document is kept in ultimo so
        // that its page texts can be read once the run has returned.
        j.ExibeRelatorio = [this](vargo::report::Report& r) {
            exibidos << r.name();
            ultimo = r.generate();
        };
        // Stands in for the search dialog: it returns at once, so escolha has to be set before the
        // key or click that opens the search.
        j.Pesquisa = [this](const QString& sql, int, int, int, int, const QString&) {
            pesquisas << sql;
            return escolha;
        };
    }

    // Leaves a box the way a user does: the focus moves to another control.
    void sai(QWidget* box)
    {
        // The box is focused first so that there is an exit to trigger even when it did not have
        // the focus. The first date box takes the focus afterwards, so this helper cannot be used
        // to leave that one.
        box->setFocus();
        QApplication::processEvents();
        w->cxDateEdit1->setFocus();
        QApplication::processEvents();
    }

    // Sets both ends without comparing them, which lets a test build a reversed period.
    void periodo(const QDate& a, const QDate& b)
    {
        w->cxDateEdit1->setDate(a);
        w->cxDateEdit2->setDate(b);
    }

    // Runs the preview button through the base window's click guard.
    bool visualiza()
    {
        // A refused run ends in EAbort, which becomes false here. Any other exception passes
        // through and fails the test.
        try {
            w->ExecutaVisualizaFilho(w->B_Visualiza);
            return true;
        } catch (const vargo::ui::EAbort&) {
            return false;
        }
    }

    EngineDb db{QStringLiteral("JOAO")};
    std::unique_ptr<TF_RComissoesLiquidacaoNovo> w;
    std::vector<Mensagem> mensagens;
    QMessageBox::StandardButton resposta = QMessageBox::Ok;
    QStringList exibidos;
    QStringList pesquisas;
    QVariant escolha;
    std::shared_ptr<vargo::report::Document> ultimo;
};

TEST_F(CommissionWindow, InitialState)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Comissões por Liquidação"));
    ASSERT_EQ(w->DBLookupComboBox1->count(), 3);
    EXPECT_EQ(w->DBLookupComboBox1->itemText(0), QStringLiteral("1 - Frigorífico Alfa"));
    EXPECT_EQ(w->DBLookupComboBox1->itemText(2), QStringLiteral("<Todas>"));
    EXPECT_EQ(w->empresaSelecionada(), 0); // no current company in the session
    EXPECT_EQ(w->edtEquipeVenda->text(), QStringLiteral("0"));
    EXPECT_EQ(w->txtEquipeVenda->text(), QStringLiteral("<Todas>"));
    EXPECT_EQ(w->edtAgenteVenda->Value(), 0);
    EXPECT_EQ(w->txtAgenteVenda->text(), QStringLiteral("<Todos>"));
    EXPECT_EQ(w->lbAliquota->text(), QStringLiteral("<Todos>"));
    // The last closed month, first to last day.
    const QDate mes = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).addMonths(-1);
    // Counting from the first of the month keeps addMonths from having to shorten a day. On
    // 31/03/2025, mes is 01/02/2025, and one month on less one day gives 28/02/2025.
    EXPECT_EQ(w->cxDateEdit1->date(), mes);
    EXPECT_EQ(w->cxDateEdit2->date(), mes.addMonths(1).addDays(-1));
    EXPECT_EQ(w->rgOpcaoImpressao->ItemIndex(), 0);
    EXPECT_EQ(w->rgAgrupamento->ItemIndex(), 0);
    EXPECT_TRUE(w->B_Exportar->isVisible());
    EXPECT_FALSE(w->B_Envia->isVisible());
    EXPECT_FALSE(w->Gauge1->isVisible());
    EXPECT_EQ(w->btnAgenteVenda->toolTip(), QStringLiteral("Pesquisa Pecuaristas"));
    // With this variable set to a folder, a picture of the window is saved there for viewing. The
    // checks do not depend on it.
    const QByteArray keep = qgetenv("VARGO_COMMISSION_KEEP_PDF");
    if (!keep.isEmpty())
        w->grab().save(QString::fromLocal8Bit(keep) + QStringLiteral("/janela.png"));
}

TEST_F(CommissionWindow, PeriodValidation)
{
    struct Caso {
        const char* nome;
        QDate de, ate;
        const char* mensagem;
        // Whether the run goes through: visualiza() must return this value, and exactly one report
        // is shown when it is true, none when false.
        bool exibe;
    };
    const Caso casos[] = {
        {"equal dates", QDate(2025, 3, 10), QDate(2025, 3, 10), nullptr, true},
        {"empty period", QDate(2024, 1, 1), QDate(2024, 1, 31), "Não há dados para a Impressão do Relatório!", false},
        {"reversed", QDate(2025, 3, 31), QDate(2025, 3, 1), "A Data inicial não pode ser maior que a final!", false},
    };
    for (const Caso& c : casos) {
        // Both lists start empty for each case, so the counts below belong to that case alone.
        mensagens.clear();
        exibidos.clear();
        periodo(c.de, c.ate);
        EXPECT_EQ(visualiza(), c.exibe) << c.nome;
        EXPECT_EQ(exibidos.size(), c.exibe ? 1 : 0) << c.nome;
        if (c.mensagem) {
            ASSERT_EQ(mensagens.size(), 1u) << c.nome;
            EXPECT_EQ(mensagens[0].texto, QString::fromUtf8(c.mensagem));
        } else {
            EXPECT_TRUE(mensagens.empty()) << c.nome;
        }
    }
    // Equal dates: one day of settlements (T-1 on 10/03).
    ASSERT_TRUE(ultimo);
    // ultimo still holds the document of the first case, because the other two cases stop before a
    // report is generated. T-3 appears when the whole of March is asked for, so its absence here
    // shows that the day really limits the rows.
    const QString t = ultimo->pageTexts(0).join(u'|');
    EXPECT_TRUE(t.contains(QStringLiteral("T-1"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("T-3")));
    EXPECT_TRUE(t.contains(QStringLiteral("10/03/2025 a 10/03/2025")));
}

// The month before today's, first to last day, also across a year and in
// a leap year.
TEST(PreviousMonth, FirstToLastDay)
{
    struct Caso {
        QDate hoje, de, ate;
    };
    // The day of today must not matter. From 31/03/2025 there is no 31st in February to land on,
    // yet the range is 01/02 to 28/02; from 31/01/2026 the year steps back as well, to December
    // 2025.
    const Caso casos[] = {
        {QDate(2026, 12, 15), QDate(2026, 11, 1), QDate(2026, 11, 30)},
        {QDate(2026, 1, 31), QDate(2025, 12, 1), QDate(2025, 12, 31)},
        {QDate(2024, 3, 1), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {QDate(2025, 3, 31), QDate(2025, 2, 1), QDate(2025, 2, 28)},
    };
    for (const Caso& c : casos) {
        const vargo::forms::DateRange r = vargo::forms::previousMonth(c.hoje);
        EXPECT_EQ(r.first, c.de) << c.hoje.toString().toStdString();
        EXPECT_EQ(r.last, c.ate) << c.hoje.toString().toStdString();
    }
}

// A click in a date box selects the part under it (past the text: the
// day), so digits typed at once replace that part.
TEST_F(CommissionWindow, DateBoxTakesDigitsAfterAClick)
{
    QDateEdit* d = w->cxDateEdit1;
    d->setDate(QDate(2025, 3, 10));
    // The clicks go to the line edit inside the date box, so the points below are in its
    // coordinates and not in those of the box.
    auto* campo = d->findChild<QLineEdit*>();
    ASSERT_TRUE(campo);
    // The middle of character `posicao` (the field's text starts 2 px in).
    auto ponto = [campo](int posicao) {
        const QFontMetrics fm = campo->fontMetrics();
        const QString t = campo->text();
        // Left margin, plus the width of the text before the character, plus half the character's
        // own width, so the click falls well inside it whatever the font.
        return QPoint(2 + fm.horizontalAdvance(t.left(posicao)) + fm.horizontalAdvance(t.at(posicao)) / 2,
                      campo->height() / 2);
    };
    struct Caso {
        const char* nome;
        QPoint onde;
        const char* digitos;
        QDate depois;
    };
    // The cases form a chain, each starting from the date the one before left: 10/03/2025 becomes
    // 10/07/2025, then 10/07/2024, then 25/07/2024, then 03/07/2024. Changing their order changes
    // the expected dates. Positions 4, 8 and 1 fall on a digit of the month, the year and the day.
    const Caso casos[] = {
        {"month", ponto(4), "07", QDate(2025, 7, 10)},
        {"year", ponto(8), "2024", QDate(2024, 7, 10)},
        {"day", ponto(1), "25", QDate(2024, 7, 25)},
        {"past the text", QPoint(campo->width() - 3, campo->height() / 2), "03", QDate(2024, 7, 3)},
    };
    for (const Caso& c : casos) {
        w->cxDateEdit2->setFocus(); // each click comes from another control
        QApplication::processEvents();
        QTest::mouseClick(campo, Qt::LeftButton, Qt::NoModifier, c.onde);
        QApplication::processEvents();
        QTest::keyClicks(campo, QString::fromLatin1(c.digitos));
        EXPECT_EQ(d->date(), c.depois) << c.nome << ": " << d->text().toStdString();
    }
}

TEST_F(CommissionWindow, ChoiceOfReport)
{
    periodo(QDate(2025, 3, 1), QDate(2025, 3, 31));
    w->rgOpcaoImpressao->SetItemIndex(1);
    w->rgAgrupamento->SetItemIndex(1);
    ASSERT_TRUE(visualiza());
    EXPECT_EQ(exibidos, QStringList{QStringLiteral("RelatorioSintetico")});
    EXPECT_EQ(w->Q_Relatorio().paramByName(QStringLiteral("AGRUPAMENTO")).value().toInt(), 1);
    // The period is bound as a date and not as text, so the comparison does not hang on a date
    // format.
    EXPECT_EQ(w->Q_Relatorio().paramByName(QStringLiteral("DATA_INI")).dataType(), vargo::db::FieldType::Date);
    // The sub-report query is left with the parameter of the agent it was last run for, which is
    // why it can be read after the report is done.
    EXPECT_EQ(w->Q_SubRelatorio().paramByName(QStringLiteral("CODIGO_REPRESENTANTE")).value().toDouble(),
              9); // last agent's footer
    EXPECT_TRUE(ultimo->pageTexts(0).join(u'|').contains(QStringLiteral("Valor Comissão Equipe Venda")));

    // The synthetic run reads its data without the agent-and-rate summary;
    // the analytic run after it has the summary again.
    vargo::db::DataSet& dados = w->Q_Relatorio();
    // Generating the report moves the cursor through the data, so it is put back on the first row
    // before fields are read. The summary columns exist in both kinds of run; in the synthetic one
    // they are null.
    dados.first();
    EXPECT_TRUE(dados.fieldByName(QStringLiteral("SEQUENCIAL_RESUMO")).isNull());
    EXPECT_TRUE(dados.fieldByName(QStringLiteral("RESUMO_VLR_COMISSAO")).isNull());
    w->rgOpcaoImpressao->SetItemIndex(0);
    ASSERT_TRUE(visualiza());
    dados.first();
    EXPECT_EQ(dados.fieldByName(QStringLiteral("SEQUENCIAL_RESUMO")).asInteger(), 1);
    EXPECT_GT(dados.fieldByName(QStringLiteral("RESUMO_VLR_COMISSAO")).asFloat(), 0);
}

// A report run on screen shows its progress (rows done of rows there are)
// with Cancel; Cancel ends the run before any page is shown or printed, with
// no message, and the next run is whole.
TEST_F(CommissionWindow, ProgressDialogCancelStopsTheRunCleanly)
{
    periodo(QDate(2025, 3, 1), QDate(2025, 3, 31));
    // Without a delay the progress dialog comes up even for the few rows of the scenario;
    // otherwise a quick run could end before there was anything to cancel.
    w->AtrasoProgresso = 0;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("comissoes.pdf"));
    QStringList janelas; // every other window that came up during a run
    // Replaces the fixture's off-screen hook with the real on-screen display, so a run that is not
    // stopped would open a preview.
    w->ExibeRelatorio = [this](vargo::report::Report& r) { ExibeRelatorioNaTela(w.get(), r); };
    w->ImprimeRelatorio = [&](vargo::report::Report& r) { r.printToPdf(pdf); };

    struct Caso {
        const char* nome;
        vargo::forms::TSpeedButton* botao;
        int opcao;
    };
    const Caso casos[] = {
        {"preview, analytic", w->B_Visualiza, 0},
        {"preview, synthetic", w->B_Visualiza, 1},
        {"print", w->B_Imprime, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        w->rgOpcaoImpressao->SetItemIndex(c.opcao);
        QString rotulo, botao;
        QTimer responde;
        // The click below does not return until the run ends, so the dialog can be reached only
        // from a timer served while the run processes events. Interval zero makes it fire at the
        // first chance.
        responde.setInterval(0);
        QObject::connect(&responde, &QTimer::timeout, [&] {
            for (QWidget* t : QApplication::topLevelWidgets()) {
                if (!t->isVisible() || t == w.get())
                    continue;
                if (auto* p = qobject_cast<QProgressDialog*>(t)) {
                    // Acts on the first sight of the dialog only. The label is read before the
                    // cancel, which is why it must still say row 1.
                    if (rotulo.isEmpty()) {
                        rotulo = p->labelText();
                        const QByteArray keep = qgetenv("VARGO_COMMISSION_KEEP_PDF");
                        if (!keep.isEmpty())
                            p->grab().save(QString::fromLocal8Bit(keep) + QStringLiteral("/progresso.png"));
                        if (auto* b = p->findChild<QPushButton*>())
                            botao = b->text();
                        p->cancel();
                    }
                } else if (qobject_cast<QDialog*>(t)) {
                    // A window that should not have come up is noted and closed, since left open
                    // in its own event loop it would hang the test instead of failing it.
                    janelas << t->objectName();
                    t->close();
                }
            }
        });
        responde.start();
        try {
            w->ExecutaVisualizaFilho(c.botao);
            ADD_FAILURE() << "the run was not cancelled";
        } catch (const vargo::ui::EAbort&) {
        }
        responde.stop();
        EXPECT_TRUE(rotulo.startsWith(QStringLiteral("Gerando o relatório: 1 de "))) << rotulo.toStdString();
        EXPECT_TRUE(rotulo.endsWith(QStringLiteral(" linhas"))) << rotulo.toStdString();
        EXPECT_EQ(botao, QStringLiteral("Cancelar"));
        // The list is not cleared between cases, so it must stay empty over all three. The
        // complete run further down relies on that when it expects one single entry.
        EXPECT_TRUE(janelas.isEmpty()) << janelas.join(u',').toStdString();
        EXPECT_TRUE(mensagens.empty());
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_EQ(w->findChild<QProgressDialog*>(), nullptr) << "the dialog goes with the run";
    }

    // The next run, not cancelled, is whole: the preview comes up over all
    // the pages, and the printed file has them too.
    w->rgOpcaoImpressao->SetItemIndex(0);
    int paginas = 0;
    bool progressoSobre = false; // the progress dialog still up over the preview
    QTimer fecha;
    fecha.setInterval(10);
    QObject::connect(&fecha, &QTimer::timeout, [&] {
        // The modal widget may also be the progress dialog or the window itself; neither is the
        // preview, so both are passed over.
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            d && !qobject_cast<QProgressDialog*>(d) && d != w.get()) {
            janelas << d->objectName();
            if (auto* v = d->findChild<vargo::report::ReportViewer*>())
                paginas = v->pageCount();
            if (auto* p = w->findChild<QProgressDialog*>(); p && p->isVisible())
                progressoSobre = true;
            // Closing the preview ends its event loop and lets visualiza() return. The page count
            // and the state of the progress dialog must be read before this.
            d->close();
        }
    });
    fecha.start();
    ASSERT_TRUE(visualiza());
    fecha.stop();
    EXPECT_EQ(janelas, QStringList{QStringLiteral("F_Preview")});
    EXPECT_FALSE(progressoSobre);
    ASSERT_TRUE(w->relatorios().Relatorio.lastDocument());
    EXPECT_EQ(paginas, w->relatorios().Relatorio.lastDocument()->pageCount());
    EXPECT_TRUE(w->relatorios().Relatorio.lastDocument()->pageTexts(0).join(u'|').contains(QStringLiteral("T-3")));
    // The timer is already stopped, so nothing would close a preview here: printing has to reach
    // the file without one. An EAbort would fail the test, as it is not caught.
    w->ExecutaVisualizaFilho(w->B_Imprime);
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(mensagens.empty());
}

TEST_F(CommissionWindow, SalesTeamBox)
{
    // Only digits reach the box.
    w->edtEquipeVenda->setFocus();
    w->edtEquipeVenda->selectAll();
    // The letter and the minus sign are dropped as they are typed, leaving 11.
    QTest::keyClicks(w->edtEquipeVenda, QStringLiteral("1a-1"));
    EXPECT_EQ(w->edtEquipeVenda->text(), QStringLiteral("11"));
    sai(w->edtEquipeVenda);
    EXPECT_EQ(w->txtEquipeVenda->text(), QStringLiteral("Equipe Norte"));
    // The code typed and the team's id are different numbers: code 11 has id 10, and code 22
    // further down has id 20.
    EXPECT_EQ(w->FIDEquipeVenda, 10);

    // Emptied and left: "0" and all teams.
    w->edtEquipeVenda->clear();
    sai(w->edtEquipeVenda);
    EXPECT_EQ(w->edtEquipeVenda->text(), QStringLiteral("0"));
    EXPECT_EQ(w->txtEquipeVenda->text(), QStringLiteral("<Todas>"));
    EXPECT_EQ(w->FIDEquipeVenda, 0);

    // A team the user is not linked to, typed and then Visualiza clicked:
    // the warning, label empty, the code kept with the focus for a
    // correction, and no report.
    periodo(QDate(2025, 3, 1), QDate(2025, 3, 31));
    w->edtEquipeVenda->setFocus();
    w->edtEquipeVenda->selectAll();
    QTest::keyClicks(w->edtEquipeVenda, QStringLiteral("77"));
    // This one click both leaves the box and asks for the preview. Exactly one message and no
    // report show that the failed look-up stopped the preview.
    QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].icon, QMessageBox::Warning);
    EXPECT_EQ(mensagens[0].texto,
              QStringLiteral("Equipe de venda não encontrada! Verifique se o código foi digitado corretamente!"));
    EXPECT_EQ(w->edtEquipeVenda->text(), QStringLiteral("77"));
    EXPECT_EQ(QApplication::focusWidget(), w->edtEquipeVenda);
    EXPECT_TRUE(w->txtEquipeVenda->text().isEmpty());
    // The id falls back to 0 while the box still shows 77, so the two do not agree until the code
    // is corrected.
    EXPECT_EQ(w->FIDEquipeVenda, 0);
    EXPECT_TRUE(exibidos.isEmpty());
    mensagens.clear();

    // F3 opens the search; the chosen code goes through the exit check.
    escolha = QStringLiteral("22");
    w->edtEquipeVenda->setFocus();
    QTest::keyClick(w->edtEquipeVenda, Qt::Key_F3);
    ASSERT_EQ(pesquisas.size(), 1);
    EXPECT_TRUE(pesquisas[0].contains(QStringLiteral("eu.username = user")));
    EXPECT_EQ(w->txtEquipeVenda->text(), QStringLiteral("Equipe Sul"));
    EXPECT_EQ(w->FIDEquipeVenda, 20);
}

TEST_F(CommissionWindow, AgentBox)
{
    struct Caso {
        const char* nome;
        double codigo;
        const char* equipe;
        const char* rotulo;
        bool aviso;
        // The value in the box after the check. A refused agent code is replaced by 0 here,
        // whereas the team box above keeps the refused code.
        double depois;
    };
    const Caso casos[] = {
        {"visible agent", 7, "0", "Agente Sete Ltda", false, 7},
        {"unknown agent", 99, "0", "", true, 0},
        {"agent of a team the user does not see", 50, "0", "", true, 0},
        {"agent outside the chosen team", 9, "11", "", true, 0},
        {"all agents", 0, "0", "<Todos>", false, 0},
    };
    for (const Caso& c : casos) {
        mensagens.clear();
        // Only the text changes; the team box is not left, so its own look-up does not run. The
        // agent check has to take the team from the text for the case with team 11 to be refused.
        w->edtEquipeVenda->setText(QString::fromLatin1(c.equipe));
        w->edtAgenteVenda->SetValue(c.codigo);
        w->edtAgenteVendaExit(w->edtAgenteVenda);
        EXPECT_EQ(w->txtAgenteVenda->text(), QString::fromUtf8(c.rotulo)) << c.nome;
        EXPECT_EQ(static_cast<double>(w->edtAgenteVenda->Value()), c.depois) << c.nome;
        ASSERT_EQ(mensagens.size(), c.aviso ? 1u : 0u) << c.nome;
        if (c.aviso) {
            EXPECT_EQ(mensagens[0].icon, QMessageBox::Warning);
            EXPECT_EQ(mensagens[0].texto,
                      QStringLiteral("Agente não encontrado! Verifique se o código foi digitado corretamente!"));
        }
    }
    // The search: team condition with the box's text as a quoted literal.
    w->edtEquipeVenda->setText(QStringLiteral("11"));
    escolha = 8;
    w->btnAgenteVendaClick(w->btnAgenteVenda);
    ASSERT_EQ(pesquisas.size(), 1);
    // DECODE lets one condition serve both cases. With '11' the team code is compared with '11';
    // with '0' it is compared with itself, which holds for every row that has a code.
    EXPECT_TRUE(pesquisas[0].contains(
        QStringLiteral("AND EV.CODIGO_EQUIPE_VENDA =  DECODE('11', '0', EV.CODIGO_EQUIPE_VENDA, '11')")));
    EXPECT_EQ(w->txtAgenteVenda->text(), QStringLiteral("Agente Oito SA"));
    // Typed and then Visualiza clicked: the warning, the focus back in the
    // box, no report.
    mensagens.clear();
    w->edtEquipeVenda->setText(QStringLiteral("0"));
    periodo(QDate(2025, 3, 1), QDate(2025, 3, 31));
    w->edtAgenteVenda->setFocus();
    w->edtAgenteVenda->selectAll();
    QTest::keyClicks(w->edtAgenteVenda, QStringLiteral("99"));
    QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].texto, QStringLiteral("Agente não encontrado! Verifique se o código foi digitado corretamente!"));
    EXPECT_EQ(QApplication::focusWidget(), w->edtAgenteVenda);
    EXPECT_TRUE(exibidos.isEmpty());
    // The quote inside the text is doubled, so 1'1 stays one literal and cannot end the string
    // early in the statement.
    EXPECT_EQ(TF_RComissoesLiquidacaoNovo::condicaoEquipe(QStringLiteral("1'1")),
              QStringLiteral("AND EV.CODIGO_EQUIPE_VENDA =  DECODE('1''1', '0', EV.CODIGO_EQUIPE_VENDA, '1''1')"));
}

TEST_F(CommissionWindow, RateBox)
{
    w->NumEdit2->SetValue(2.5);
    w->NumEdit2Exit(w->NumEdit2);
    EXPECT_TRUE(w->lbAliquota->text().isEmpty());
    w->NumEdit2->SetValue(-1);
    w->NumEdit2Exit(w->NumEdit2);
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].texto, QStringLiteral("A aliquota não pode ser menor que zero!"));
    EXPECT_EQ(w->NumEdit2->Value(), 0);
    EXPECT_TRUE(w->lbAliquota->text().isEmpty()); // kept until the box is left again
    w->NumEdit2Exit(w->NumEdit2);
    EXPECT_EQ(w->lbAliquota->text(), QStringLiteral("<Todos>"));
}

TEST_F(CommissionWindow, ExportNeedsAnAgentAndWritesTheFile)
{
    // The agent box is still at 0, all agents, and the export wants a single one. The refusal
    // comes as an exception after the message.
    EXPECT_THROW(w->B_ExportarClick(w->B_Exportar), vargo::ui::EAbort);
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].texto,
              QStringLiteral("Operação não permitida! \nÉ necessário informar um agente para exportar os registros."));

    QTemporaryDir dir;
    periodo(QDate(2025, 3, 1), QDate(2025, 3, 31));
    w->edtAgenteVenda->SetValue(7);
    // The exit check fills in the agent's name, which the question before the export repeats.
    w->edtAgenteVendaExit(w->edtAgenteVenda);
    QString proposto;
    // Takes the place of the file dialog: it notes the name the window proposes and returns the
    // path to write to.
    w->EscolheArquivo = [&](const QString& p) {
        proposto = p;
        return dir.filePath(p);
    };
    mensagens.clear();
    resposta = QMessageBox::No;
    w->B_ExportarClick(w->B_Exportar);
    EXPECT_TRUE(proposto.isEmpty()); // "No" ends it
    resposta = QMessageBox::Yes;
    w->B_ExportarClick(w->B_Exportar);
    EXPECT_EQ(proposto, QStringLiteral("comissoes01032025_31032025_7_0.txt"));
    // The three are the question answered No, the same question answered Yes, and the success
    // message.
    ASSERT_EQ(mensagens.size(), 3u);
    EXPECT_EQ(mensagens[1].texto, QStringLiteral("Deseja exportar as comissões do agente Agente Sete Ltda para txt? "));
    EXPECT_EQ(mensagens[2].texto, QStringLiteral("Arquivo gerado com sucesso!"));
    EXPECT_TRUE(QFile::exists(dir.filePath(proposto)));
    EXPECT_FALSE(w->Gauge1->isVisible());

    // No commission in the period: the warning, no file.
    periodo(QDate(2024, 1, 1), QDate(2024, 1, 31));
    EXPECT_THROW(w->B_ExportarClick(w->B_Exportar), vargo::ui::EAbort);
    EXPECT_EQ(mensagens.back().texto, QStringLiteral("Não foi localizado comissões para este agente!"));
    // resposta is still Yes, so this run got as far as proposing a name of its own for January
    // 2024. The check is on that name, not on the March file, which does exist.
    EXPECT_FALSE(QFile::exists(dir.filePath(proposto)));
}

// An agent without commission of his own, while another agent has an
// account entry without an order in the period: no report, no file.
TEST_F(CommissionWindow, AgentWithoutCommissionGetsNoReportAndNoFile)
{
    db.connection().execNative(cenarioLancamentoSemPedido());
    QTemporaryDir dir;
    periodo(QDate(2025, 3, 1), QDate(2025, 3, 31));
    w->edtAgenteVenda->SetValue(10);
    w->edtAgenteVendaExit(w->edtAgenteVenda);
    // The agent is found and accepted, so the refusals that follow come from the lack of data and
    // not from the look-up.
    ASSERT_EQ(w->txtAgenteVenda->text(), QStringLiteral("Agente Dez"));

    EXPECT_FALSE(visualiza());
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].texto, QStringLiteral("Não há dados para a Impressão do Relatório!"));
    EXPECT_TRUE(exibidos.isEmpty());

    QString escolhido;
    w->EscolheArquivo = [&](const QString& p) { return escolhido = dir.filePath(p); };
    resposta = QMessageBox::Yes;
    EXPECT_THROW(w->B_ExportarClick(w->B_Exportar), vargo::ui::EAbort);
    EXPECT_EQ(mensagens.back().icon, QMessageBox::Warning);
    EXPECT_EQ(mensagens.back().texto, QStringLiteral("Não foi localizado comissões para este agente!"));
    // The file name is asked for before the data turns out to be empty, so the refusal has to
    // leave nothing behind at the chosen path.
    EXPECT_FALSE(escolhido.isEmpty());
    EXPECT_FALSE(QFile::exists(escolhido));
}

// The data export: the preview's checks first, then the export dialog over
// the report's data and the chosen report.
TEST_F(CommissionWindow, DataExportOffersTheDialogOverTheReportData)
{
    EXPECT_TRUE(w->b_exportar_dados->isVisible());
    periodo(QDate(2025, 3, 31), QDate(2025, 3, 1));
    EXPECT_THROW(w->b_exportar_dadosClick(w->b_exportar_dados), vargo::ui::EAbort);
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].texto, QStringLiteral("A Data inicial não pode ser maior que a final!"));

    QTemporaryDir dir;
    periodo(QDate(2025, 3, 1), QDate(2025, 3, 31));
    w->rgOpcaoImpressao->SetItemIndex(1);
    struct Saida {
        int formato;
        QString arquivo;
        QByteArray inicio;
    };
    // A workbook is a zip archive and begins with "PK"; a PDF begins with "%PDF". The PDF path is
    // given without an extension, and the export adds ".pdf" to it.
    const Saida saidas[] = {{0, dir.filePath("dados.xlsx"), "PK"}, {1, dir.filePath("relatorio"), "%PDF"}};
    for (const Saida& s : saidas) {
        int dialogos = 0;
        int avisos = 0;
        bool feito = false;
        // The export click blocks in a modal dialog, so the timer plays the user from inside: it
        // fills in and starts the export, answers the message, then leaves the dialog.
        QTimer t;
        QObject::connect(&t, &QTimer::timeout, [&] {
            QWidget* m = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(m)) {
                // The workbook's "open it?" (no), the PDF's "exported" (OK).
                ++avisos;
                // Answering No when the box offers it keeps the finished workbook from being
                // opened in another program.
                box->done((box->standardButtons() & QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok);
            } else if (auto* dlg = qobject_cast<vargo::forms::TF_RelatorioExportar*>(m)) {
                if (feito) {
                    dlg->B_Sair->Click();
                    return;
                }
                // Set before the export is started, so a later tick that finds the dialog on top
                // again leaves it instead of exporting a second time.
                feito = true;
                ++dialogos;
                EXPECT_EQ(dlg->Q_Registro, &w->Q_Relatorio());
                EXPECT_EQ(dlg->ppRelatorio, &w->relatorios().RelatorioSintetico) << "the report chosen on screen";
                dlg->cxComboFormaExportar->setCurrentIndex(s.formato);
                dlg->caminho->setText(s.arquivo);
                // Clicked from the event loop, not from this slot: a timer
                // does not fire again while its slot runs.
                QTimer::singleShot(0, dlg, [dlg] { dlg->B_Localiza->Click(); });
            }
        });
        t.start(20);
        w->b_exportar_dadosClick(w->b_exportar_dados);
        t.stop();
        EXPECT_EQ(dialogos, 1);
        EXPECT_EQ(avisos, 1);
        QFile f(s.formato == 1 ? s.arquivo + QStringLiteral(".pdf") : s.arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        EXPECT_TRUE(f.read(4).startsWith(s.inicio)) << f.fileName().toStdString();
    }
    // The data exported carries the summary columns, the synthetic report
    // chosen or not.
    w->Q_Relatorio().first();
    EXPECT_EQ(w->Q_Relatorio().fieldByName(QStringLiteral("SEQUENCIAL_RESUMO")).asInteger(), 1);
}

TEST_F(CommissionWindow, LayoutDocument)
{
    w->b_layout_arquivoClick(w->b_layout_arquivo);
    ASSERT_EQ(exibidos, QStringList{QStringLiteral("ppLayout")});
    ASSERT_EQ(ultimo->pageCount(), 1);
    const QStringList t = ultimo->pageTexts(0);
    EXPECT_EQ(t.value(0), QStringLiteral("Lay-Out de Exportação de Comissões."));
    EXPECT_TRUE(t.contains(QStringLiteral("Os campos serão separados por \";\".")));
    EXPECT_TRUE(t.contains(QStringLiteral("Data Liquidação")));
    EXPECT_TRUE(t.contains(QStringLiteral("20")));
}

TEST_F(CommissionWindow, ModalEntryChecksTheServerClock)
{
    struct Caso {
        const char* nome;
        double horas;
        bool abre;
    };
    for (const Caso& c :
         {Caso{"4 hours ahead", 4, false}, Caso{"2 hours ahead", 2, true}, Caso{"4 hours behind", -4, false}}) {
        // The offset is a fraction of a day: 4 hours are about 0.1667 and 2 hours about 0.0833.
        vargo::engine::setServerClockOffset(c.horas / 24.0);
        mensagens.clear();
        // Executa takes over the window and frees it whether it opens or not, so it is neither
        // deleted here nor held by a smart pointer. The QPointer turns null once it is gone.
        auto* j = new TF_RComissoesLiquidacaoNovo;
        prepara(*j);
        QPointer<TF_RComissoesLiquidacaoNovo> vivo(j);
        bool abriu = false;
        // Started before Executa, which blocks while the window is open. The test on vivo covers
        // the refused case, where the window may already be freed when the timer fires.
        QTimer::singleShot(50, [&] {
            if (vivo && vivo->isVisible()) {
                abriu = true;
                vivo->reject();
            }
        });
        TF_RComissoesLiquidacaoNovo::Executa(j, true);
        // After a refusal Executa returns at once with the timer still pending. Waiting 100 ms
        // lets it fire while the locals it refers to exist, and gives a deferred deletion time to
        // happen.
        QTest::qWait(100);
        EXPECT_EQ(abriu, c.abre) << c.nome;
        EXPECT_TRUE(vivo.isNull()) << c.nome; // freed in both cases
        EXPECT_EQ(mensagens.size(), c.abre ? 0u : 1u) << c.nome;
        if (!c.abre && !mensagens.empty()) {
            EXPECT_EQ(mensagens[0].texto, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        }
    }
    // The limit is 3 hours, or 0.125 of a day, and the limit itself is accepted; 0.126, about a
    // minute and a half more, is not.
    EXPECT_TRUE(relogioServidorAceito(100.0, 100.125));
    EXPECT_FALSE(relogioServidorAceito(100.0, 100.126));
}

} // namespace
