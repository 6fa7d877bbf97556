// The analytic and synthetic reports over the hand-worked data of fixture.h:
// running totals, summaries, the credit/debit rule, grouping and page breaks,
// read back from the generated pages and from the PDF.
#include "fixture.h"
#include "vargo/commission/relatorio_comissoes.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QProcess>
#include <QRegularExpression>

using namespace vargo::commission;
using namespace commissiontest;

namespace {

class CommissionReports : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.connection().execNative(cenarioRelatorio());
        rel.carregaLogotipo = [] { return QImage(); };
    }

    // Runs one report with the window's defaults for the other filters.
    std::shared_ptr<vargo::report::Document> gera(int opcao, int agrupamento, bool quebra = false, double agente = 0)
    {
        ParametrosRelatorio& p = rel.parametros;
        p.filtros.empresa = 1;
        p.filtros.agente = agente;
        p.filtros.dataInicial = dia(1);
        p.filtros.dataFinal = dia(31);
        p.filtros.agrupamento = agrupamento;
        p.quebrarPaginaAgente = quebra;
        p.textoDataInicial = QStringLiteral("01/03/2025");
        p.textoDataFinal = QStringLiteral("31/03/2025");
        EXPECT_TRUE(rel.abrirConsultas());
        rel.prepararExecucao();
        return rel.relatorio(opcao).generate();
    }

    static QString tudo(const vargo::report::Document& doc)
    {
        QStringList pages;
        for (int i = 0; i < doc.pageCount(); ++i)
            pages << doc.pageTexts(i).join(u'|');
        return pages.join(QStringLiteral("||"));
    }

    EngineDb db{QStringLiteral("JOAO")};
    RelatorioComissoes rel;
};

TEST_F(CommissionReports, AnalyticTotalsSummariesAndRepetitions)
{
    const auto doc = gera(0, 0);
    const QString t = tudo(*doc);
    ASSERT_GE(doc->pageCount(), 1);
    // Agent 7: sale value and weight of distinct order lines (the line paid
    // by three receivables counts once), receivables 400 + 3 × 100.
    EXPECT_TRUE(t.contains(QStringLiteral("Total do Agente|20,000|900,00|700,00|13,70"))) << t.toStdString();
    // Two rates: two credit rows, each with the whole rate's sum; no deduction.
    EXPECT_TRUE(t.contains(QStringLiteral("Comissão|2,50|12,50|C|Comissão|3,00|1,20|C|1,20|"))
                || t.contains(QStringLiteral("Comissão|2,50|12,50|C|Comissão|3,00|1,20|C|13,70|")))
        << t.toStdString();
    // Agent 8: deductions larger than the credits, the net printed negative.
    EXPECT_TRUE(t.contains(QStringLiteral("Total do Agente|2,000|200,00|200,00|5,00|Abatimentos"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Total Abatimento|Baixas|300,00|7,50"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Descontos|2,50|7,50|D|7,50|Valor Comissão|-2,50"))) << t.toStdString();
    EXPECT_EQ(t.count(QStringLiteral("|Abatimentos|")), 1); // agent 7 and 9 print no deductions
    // The order line paid by T-3, T-4 and T-5 shows its product once.
    EXPECT_EQ(t.count(QStringLiteral("Picanha")), 3); // 5001, 5002 once, agent 9's 5004
    EXPECT_TRUE(t.contains(QStringLiteral("T-3|100,00|11/03/2025|33,33%|2,50|T-4|100,00|12/03/2025|33,33%|2,50|T-5")))
        << t.toStdString();
    // No team level without team grouping.
    EXPECT_FALSE(t.contains(QStringLiteral("Resumo da Equipe de Venda")));
    // Page header and footer.
    for (const char* s :
         {"Comissões por Liquidação Analítico", "VEN110", "1 - Frigorífico Alfa", "0 - <Todos>", "0 - <Todas>",
          "01/03/2025 a 31/03/2025", "< Todas >", "Quorvine Software", "JOAO", "Página 1 de "})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    // Summaries are empty again after the run, totals reset per agent.
    EXPECT_TRUE(rel.calculo.Q_Resumo.isEmpty());
    EXPECT_DOUBLE_EQ(rel.calculo.FAgenteValorTotal, 0);
    EXPECT_DOUBLE_EQ(rel.calculo.total_titulo, 0);
}

// A description or customer name wider than its column prints smaller, so
// it shows whole; one too long even at the smallest size is cut at the
// column's edge; short ones keep the detail's size.
TEST_F(CommissionReports, LongDescriptionsShrinkToFitTheirColumn)
{
    const QString media = QStringLiteral("FRANGO INTEIRO CONGELADO CONGELADO");
    const QString longa = QStringLiteral("CORTES BOVINOS RESFRIADOS A VACUO CONTRAFILE PICANHA ALCATRA MAMINHA E FRALDINHA "
                                         "PARA EXPORTACAO");
    const QString cliente = QStringLiteral("PADARIA E CONVENIENCIA SAO JORGE");
    db.connection().execNative(QStringLiteral("UPDATE VARGO_VEN__VENDA_BRUTA SET DESCRICAO_PRODUTO = '%1' WHERE "
                                              "CODIGO_PRODUTO = 900; UPDATE VARGO_VEN__VENDA_BRUTA SET DESCRICAO_PRODUTO = "
                                              "'%2' WHERE CODIGO_PRODUTO = 901; UPDATE VARGO_VEN__VENDA_BRUTA SET "
                                              "NOME_FANTASIA_CLIENTE = '%3' WHERE CODIGO_PRODUTO = 900;")
                                   .arg(media, longa, cliente));
    const auto doc = gera(0, 0);
    const auto medida = vargo::report::TextMetrics::system();
    struct Visto {
        double tamanho = 0;
        double largura = 0; // of the text at its size
        double coluna = 0;
    };
    QMap<QString, Visto> vistos;
    for (int i = 0; i < doc->pageCount(); ++i)
        for (const auto& p : doc->page(i).items)
            if (p.kind == vargo::report::Primitive::Kind::Text
                && (p.text == media || p.text == longa || p.text == cliente || p.text == QLatin1String("Maminha"))) {
                const auto& fonte = doc->fonts[static_cast<size_t>(p.index)];
                vistos[p.text] = {fonte.pointSize, medida->width(fonte, p.text), p.rect.width()};
            }
    ASSERT_EQ(vistos.size(), 4) << vistos.keys().join(u',').toStdString();
    for (const QString& t : {media, cliente}) {
        EXPECT_LT(vistos[t].tamanho, 6.5) << t.toStdString();
        EXPECT_GE(vistos[t].tamanho, 5.0) << t.toStdString();
        EXPECT_LE(vistos[t].largura, vistos[t].coluna) << t.toStdString() << ": whole inside its column";
    }
    EXPECT_EQ(vistos[longa].tamanho, 5.0) << "the smallest size";
    EXPECT_GT(vistos[longa].largura, vistos[longa].coluna) << "cut at the column's edge";
    EXPECT_EQ(vistos[QStringLiteral("Maminha")].tamanho, 6.5);
}

TEST_F(CommissionReports, AnalyticByTeamMergesTheTeamSummaryByRateAndKind)
{
    const auto doc = gera(0, 1);
    const QString t = tudo(*doc);
    EXPECT_EQ(t.count(QStringLiteral("Resumo da Equipe de Venda")), 2) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Equipe de Venda:|11| - |Equipe Norte"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Equipe de Venda:|22| - |Equipe Sul"))) << t.toStdString();
    // team 11 = agents 7 and 8: credits at 2.5 merged (12.50 + 5.00), 3 % alone,
    // the deduction as its own row; net 17.50 + 1.20 − 7.50.
    const int e1 = static_cast<int>(t.indexOf(QStringLiteral("Resumo da Equipe de Venda")));
    const QString resumoE1 = t.mid(e1, 220);
    EXPECT_TRUE(resumoE1.contains(
        QStringLiteral("Comissão|2,50|17,50|C|Comissão|3,00|1,20|C|18,70|Descontos|2,50|7,50|D|7,50|Valor Comissão|11,20")))
        << resumoE1.toStdString();
    const QString resumoE2 = t.mid(t.lastIndexOf(QStringLiteral("Resumo da Equipe de Venda")), 200);
    EXPECT_TRUE(resumoE2.contains(QStringLiteral("Comissão|2,50|10,00|C|10,00|Valor Comissão|10,00")))
        << resumoE2.toStdString();
    EXPECT_TRUE(rel.calculo.Q_ResumoEquipeVenda.isEmpty());
}

TEST_F(CommissionReports, SyntheticCreditDebitTotals)
{
    for (int agrupamento : {0, 1}) {
        const auto doc = gera(1, agrupamento);
        const QString t = tudo(*doc);
        SCOPED_TRACE(t.toStdString());
        EXPECT_TRUE(t.contains(QStringLiteral("Comissões por Liquidação Sintético")));
        // One line per agent and rate, although the rates alternate in the data.
        EXPECT_TRUE(t.contains(
            QStringLiteral("7|Agente Sete Ltda|Comissão|2,50|12,50 C|7|Agente Sete Ltda|Comissão|3,00|1,20 C|13,70 C")));
        // No deduction: the net is the credit sum with " C".
        EXPECT_TRUE(t.contains(QStringLiteral("13,70 C|Valor Comissão|13,70 C")));
        // Deductions above the credits: the difference with " D".
        EXPECT_TRUE(t.contains(QStringLiteral("5,00 C|Descontos|2,50|7,50 D|7,50 D|Valor Comissão|2,50 D")));
        EXPECT_TRUE(t.contains(QStringLiteral("10,00 C|Valor Comissão|10,00 C")));
        if (agrupamento == 1) {
            EXPECT_TRUE(t.contains(QStringLiteral("Valor Comissão Equipe Venda|11,20 C")));
            EXPECT_TRUE(t.contains(QStringLiteral("Valor Comissão Equipe Venda|10,00 C")));
        } else {
            EXPECT_FALSE(t.contains(QStringLiteral("Valor Comissão Equipe Venda")));
        }
    }
}

TEST_F(CommissionReports, PageBreakPerAgentAndTeam)
{
    for (int opcao : {0, 1}) {
        const auto doc = gera(opcao, 1, true);
        ASSERT_EQ(doc->pageCount(), 3) << tudo(*doc).toStdString();
        const char* agentes[] = {"Agente Sete Ltda", "Agente Oito SA", "Agente Nove ME"};
        const char* equipes[] = {"11", "11", "22"};
        for (int p = 0; p < 3; ++p) {
            const QString page = doc->pageTexts(p).join(u'|');
            EXPECT_TRUE(page.contains(QString::fromUtf8(agentes[p]))) << opcao << " page " << p;
            EXPECT_TRUE(page.contains(QStringLiteral("Equipe de Venda:|") + QLatin1String(equipes[p])))
                << opcao << " page " << p << page.toStdString();
            EXPECT_TRUE(page.contains(QStringLiteral("Página %1 de 3").arg(p + 1)));
        }
    }
    // Without the break agents follow each other on the page.
    const auto doc = gera(1, 1, false);
    EXPECT_EQ(doc->pageCount(), 1);
    const QString page = doc->pageTexts(0).join(u'|');
    EXPECT_TRUE(page.contains(QStringLiteral("Agente Sete Ltda")) && page.contains(QStringLiteral("Agente Nove ME")));
}

TEST_F(CommissionReports, AnAgentsReportHoldsOnlyThatAgentsLines)
{
    // Agent 8 has an account entry without an order (T-30, 4.00) in the period.
    db.connection().execNative(cenarioLancamentoSemPedido());
    const QString t7 = tudo(*gera(0, 0, false, 7));
    EXPECT_FALSE(t7.contains(QStringLiteral("T-30"))) << t7.toStdString();
    EXPECT_FALSE(t7.contains(QStringLiteral("Agente Oito SA")));
    EXPECT_TRUE(t7.contains(QStringLiteral("Total do Agente|20,000|900,00|700,00|13,70"))) << t7.toStdString();
    const QString t8 = tudo(*gera(1, 0, false, 8));
    EXPECT_FALSE(t8.contains(QStringLiteral("Agente Sete Ltda")));
    // 5.00 at 2.5 %, 4.00 at 2 %, less the 7.50 deduction.
    EXPECT_TRUE(t8.contains(QStringLiteral("Valor Comissão|1,50 C"))) << t8.toStdString();
}

TEST_F(CommissionReports, AnAgentInTwoTeamsCountsEachLineOnceUnderOneTeam)
{
    db.connection().execNative(cenarioAgenteEmDuasEquipes());
    // Without teams: 5 + 8 + 3 + 1 + 1, each rate once.
    const QString t = tudo(*gera(1, 0, false, 12));
    EXPECT_TRUE(t.contains(QStringLiteral("Valor Comissão|18,00 C"))) << t.toStdString();
    // By team: the team-22 sale under team 22, the rest under team 11.
    const QString e = tudo(*gera(1, 1, false, 12));
    EXPECT_EQ(e.count(QStringLiteral("Valor Comissão Equipe Venda|")), 2) << e.toStdString();
    EXPECT_TRUE(e.contains(QStringLiteral("Valor Comissão Equipe Venda|10,00 C"))) << e.toStdString();
    EXPECT_TRUE(e.contains(QStringLiteral("Valor Comissão Equipe Venda|8,00 C"))) << e.toStdString();
    EXPECT_FALSE(e.contains(QStringLiteral("Equipe Leste")));
}

TEST_F(CommissionReports, RunsAgainWithTheSameTotals)
{
    // Printing from the preview generates the report a second time.
    const QString a = tudo(*gera(0, 1));
    rel.prepararExecucao();
    const QString b = tudo(*rel.Relatorio.generate());
    EXPECT_EQ(a.count(QStringLiteral("Total do Agente|20,000|900,00|700,00|13,70")), 1);
    EXPECT_EQ(b.count(QStringLiteral("Total do Agente|20,000|900,00|700,00|13,70")), 1);
}

TEST_F(CommissionReports, PdfTextOfBothReports)
{
    QTemporaryDir dir;
    struct Caso {
        int opcao;
        int agrupamento;
        const char* arquivo;
        std::vector<const char*> textos;
    };
    const Caso casos[] = {
        {0,
         0,
         "analitico.pdf",
         {"Comissões por Liquidação Analítico", "Total do Agente", "Liberação de Comissão", "Abatimentos", "Valor Comissão",
          "Página 1 de 2", "11/03/2025"}},
        {0, 1, "analitico_equipe.pdf", {"Resumo da Equipe de Venda", "Equipe Norte", "Equipe Sul"}},
        {1, 0, "sintetico.pdf", {"Comissões por Liquidação Sintético", "13,70 C", "2,50 D"}},
        {1, 1, "sintetico_equipe.pdf", {"Valor Comissão Equipe Venda", "11,20 C"}},
    };
    for (const Caso& c : casos) {
        gera(c.opcao, c.agrupamento);
        rel.prepararExecucao();
        const QString pdf = dir.filePath(QString::fromLatin1(c.arquivo));
        rel.relatorio(c.opcao).printToPdf(pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(20000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const char* s : c.textos)
            EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << c.arquivo << ": " << s << "\n" << text.toStdString();
        const QByteArray keep = qgetenv("VARGO_COMMISSION_KEEP_PDF");
        if (!keep.isEmpty())
            QFile::copy(pdf, QString::fromLocal8Bit(keep) + u'/' + QString::fromLatin1(c.arquivo));
    }
}

} // namespace
