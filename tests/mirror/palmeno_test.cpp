// The Palmeno layout on plain text: every block at its place for one rich
// invoice (golden page), and the variants its rules branch on.

#include "fixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

/// A line of the page with these texts at these 1-based columns.
QString linhaCom(std::initializer_list<std::pair<int, QString>> partes)
{
    QString l;
    for (const auto& [coluna, t] : partes) {
        if (l.size() < coluna - 1)
            l += QString(coluna - 1 - l.size(), QLatin1Char(' '));
        l = l.left(coluna - 1) + t + l.mid(coluna - 1 + t.size());
    }
    return l;
}
class Palmeno : public ::testing::Test {
protected:
    /// Prints the invoices with these keys and returns the pages.
    std::vector<QStringList> imprime(const QList<double>& chaves, const QString& arquivo = QStringLiteral("m.txt"))
    {
        janela.abreEmpresa(1);
        EspelhoHost::gravaSelecao(chaves);
        caminho = dir.filePath(arquivo);
        imprimeEspelhoEmArquivo(exportaPalmeno, janela, caminho);
        texto = leArquivo(caminho);
        return paginas(texto);
    }
    QStringList umaPagina(const NotaSpec& n)
    {
        m.nota(n);
        auto p = imprime({double(n.seq)});
        EXPECT_EQ(p.size(), 1u);
        return p.empty() ? QStringList() : p.front();
    }

    MirrorDb m;
    EspelhoHost janela;
    QTemporaryDir dir;
    QString caminho;
    QString texto;
};

NotaSpec notaRica()
{
    NotaSpec n;
    n.itens = 3;
    n.promocional = 5;
    n.frete = 45.5;
    n.corpo = QStringLiteral("ENTREGAR PELA MANHA.\r\nCONFERIR A TEMPERATURA NO RECEBIMENTO.");
    n.observacoes = {QStringLiteral("ICMS DIFERIDO CONFORME ARTIGO 8 DO ANEXO III DO RICMS."),
                     QStringLiteral("PRODUTO DE ORIGEM ANIMAL.\r\nMANTER CONGELADO A -18 GRAUS.")};
    n.baseSt = 100;
    n.impostoSt = 7.5;
    return n;
}

TEST_F(Palmeno, RichInvoiceMatchesTheGoldenPage)
{
    m.db.exec(QStringLiteral("UPDATE VARGO_FIS.EMPRESA SET RAMO_ATIVIDADE = 'SOAP' WHERE CODIGO_EMPRESA = 1"));
    const QStringList p = umaPagina(notaRica());
    ASSERT_EQ(p.size(), 72);

    // A few anchors first, so a failure says which block moved.
    EXPECT_EQ(em(p, 6, 5, 35), QStringLiteral("PALMENO INDUSTRIA DE ALIMENTOS LTDA"));
    EXPECT_EQ(em(p, 7, 148, 6), QStringLiteral("000101"));
    EXPECT_EQ(em(p, 14, 5, 41), QStringLiteral("VENDA DE PRODUCAO DO ESTABELECIMENTO DEN "));
    EXPECT_EQ(em(p, 17, 115, 18), QStringLiteral("12.345.678/0001-90"));
    EXPECT_EQ(em(p, 17, 150, 10), QStringLiteral("15/03/2025"));
    EXPECT_EQ(em(p, 24, 1, 52), QStringLiteral("        ESTA NF ACOMPANHA SELO FISCAL N. SF00012345"));
    EXPECT_EQ(em(p, 26, 65, 3), QStringLiteral("NCM"));
    EXPECT_EQ(em(p, 28, 5, 7), QStringLiteral("   1001"));
    EXPECT_EQ(em(p, 35, 121, 19), QStringLiteral("SUBTOTAL.........: "));
    EXPECT_EQ(em(p, 39, 9, 59), QStringLiteral("ENTREGAR PELA MANHA. CONFERIR A TEMPERATURA NO RECEBIMENTO."));
    EXPECT_EQ(em(p, 57, 10, 18), QStringLiteral("Nat. Op. Base Calc"));
    EXPECT_EQ(em(p, 67, 10, 14), QStringLiteral("O DESTINATARIO"));

    const QString golden
        = QString::fromLocal8Bit(qgetenv("VARGO_SOURCE_DIR")) + QStringLiteral("/tests/mirror/golden/palmeno_rica.txt");
    if (qEnvironmentVariableIsSet("VARGO_UPDATE_GOLDEN")) {
        QFile f(golden);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto.toUtf8());
    }
    const QStringList esperado = paginas(leArquivo(golden)).front();
    ASSERT_EQ(esperado.size(), 72) << "golden page missing: " << golden.toStdString();
    for (int i = 0; i < 72; ++i)
        EXPECT_EQ(p.at(i), esperado.at(i)) << "line " << i + 1;
}

TEST_F(Palmeno, TwentyFiveItemsStayOnOnePage)
{
    NotaSpec n;
    n.itens = 25;
    const QStringList p = umaPagina(n);
    // Items on lines 28 to 52; the carrier block (from column 9 on lines 50
    // and 52) prints over them.
    for (int k = 1; k <= 25; ++k) {
        const int linha = 27 + k;
        const bool sobreposta = linha == 50 || linha == 52;
        EXPECT_EQ(em(p, linha, 5, sobreposta ? 4 : 7), QStringLiteral("   %1").arg(1000 + k).left(sobreposta ? 4 : 7))
            << "item " << k;
        if (linha != 45 && linha != 47 && linha != 50) { // totals boxes and carrier at 138-148
            EXPECT_EQ(em(p, linha, 147, 10), QStringLiteral("    %1,00").arg((10 + k) * 10)) << "item " << k;
        }
    }
    EXPECT_EQ(em(p, 52, 9, 15), QStringLiteral("AV. BRASIL, 500"));
    EXPECT_FALSE(texto.contains(QLatin1Char('\f')));
}

// Items below the form's last line are not lost: the plain-text page runs on
// to line 77 and the PDF carries them on a continuation sheet.
TEST_F(Palmeno, ItemsBelowTheFormRunOnInsteadOfBeingLost)
{
    m.maisProdutos(50);
    NotaSpec n;
    n.itens = 50;
    const QStringList p = umaPagina(n);
    ASSERT_EQ(p.size(), 77);
    for (int k = 46; k <= 50; ++k)
        EXPECT_EQ(em(p, 27 + k, 5, 7), QStringLiteral("   %1").arg(1000 + k)) << "item " << k;
    EXPECT_FALSE(texto.contains(QLatin1Char('\f')));

    imprime({1}, QStringLiteral("m.pdf"));
    QProcess pdf;
    pdf.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), caminho, QStringLiteral("-")});
    ASSERT_TRUE(pdf.waitForFinished(30000));
    const QStringList folhas = QString::fromUtf8(pdf.readAllStandardOutput()).split(QLatin1Char('\f'));
    ASSERT_EQ(folhas.size(), 3) << "two sheets";
    for (int k = 46; k <= 50; ++k)
        EXPECT_TRUE(folhas[1].contains(QRegularExpression(QStringLiteral("%1 +PRODUTO NUMERO %2 ").arg(1000 + k).arg(k))))
            << "item " << k << ": " << folhas[1].toStdString();
}

TEST_F(Palmeno, ItemColumnsWithoutAndWithIpi)
{
    struct Caso {
        const char* nome;
        int ipi;
        int peso, cst, un, qtd, unit, total, icms;
    };
    const Caso casos[] = {
        {"sem IPI", 0, 77, 92, 97, 105, 121, 147, 159},
        {"com IPI", 1, 70, 86, 92, 95, 103, 127, 142},
    };
    int seq = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        m.parametros(QStringLiteral("IMPRIME_IPI_NOTA = %1, PERCENTUAL_BASE = -1").arg(c.ipi));
        NotaSpec n;
        n.seq = ++seq;
        n.numero = 100 + seq;
        n.itens = 1;
        n.impostoSt = 7.5;
        m.nota(n);
        const QStringList p = imprime({double(n.seq)}, QStringLiteral("i%1.txt").arg(seq)).front();
        // Item 1: quantity 11, weight 16.5, price 10, total 110, ICMS 18 %, IPI 5 % = 5.50.
        EXPECT_EQ(em(p, 28, 15, 25), QStringLiteral("PRODUTO NUMERO 1 RESFRIAD"));
        EXPECT_EQ(em(p, 28, 60, 8), QStringLiteral("02013000"));
        EXPECT_EQ(em(p, 28, c.peso, 12), QStringLiteral("      16,500"));
        EXPECT_EQ(em(p, 28, c.cst, 3), QStringLiteral("000"));
        EXPECT_EQ(em(p, 28, c.un, 2), QStringLiteral("KG"));
        EXPECT_EQ(em(p, 28, c.qtd, 7), QStringLiteral("    011"));
        EXPECT_EQ(em(p, 28, c.unit, 10), QStringLiteral("     10,00"));
        EXPECT_EQ(em(p, 28, c.total, 10), QStringLiteral("    110,00"));
        EXPECT_EQ(em(p, 28, c.icms, 5), QStringLiteral("18,00"));
        if (c.ipi) {
            EXPECT_EQ(em(p, 28, 148, 4), QStringLiteral("5,00"));
            EXPECT_EQ(em(p, 28, 154, 8), QStringLiteral("    5,50"));
            EXPECT_EQ(em(p, 45, 116, 4), QStringLiteral("7,50"));
            EXPECT_EQ(em(p, 47, 116, 4), QStringLiteral("5,50"));
            EXPECT_EQ(em(p, 45, 120, 4).trimmed(), QString());
        } else {
            // Nothing between the item total and the ICMS rate, nothing after it.
            EXPECT_EQ(em(p, 28, 157, 2), QStringLiteral("  "));
            EXPECT_EQ(p.at(27).size(), 163);
            EXPECT_EQ(em(p, 45, 120, 4), QStringLiteral("7,50"));
            EXPECT_EQ(em(p, 47, 120, 4), QStringLiteral("5,50"));
            EXPECT_EQ(em(p, 45, 116, 4).trimmed(), QString());
        }
    }
}

TEST_F(Palmeno, DiscountBlockOnProductsOfOneThousand)
{
    NotaSpec n;
    n.itens = 1;
    n.quantidadeBase = 99; // 100 x 10,00
    n.promocional = 5;
    const QStringList p = umaPagina(n);
    EXPECT_EQ(em(p, 35, 121, 19), QStringLiteral("SUBTOTAL.........: "));
    EXPECT_EQ(em(p, 35, 147, 10), QStringLiteral("  1.000,00"));
    EXPECT_EQ(em(p, 36, 121, 18), QStringLiteral("DESCONTO (5,00%) :"));
    EXPECT_EQ(em(p, 36, 147, 10), QStringLiteral("     50,00"));
    EXPECT_EQ(em(p, 37, 147, 17), QStringLiteral("................."));
    EXPECT_EQ(em(p, 38, 121, 19), QStringLiteral("VALOR TOTAL......: "));
    EXPECT_EQ(em(p, 38, 147, 10), QStringLiteral("    950,00"));
}

TEST_F(Palmeno, DiscountAndObservationLinesFollowTheItemCount)
{
    struct Caso {
        int itens;
        int desconto;
        int observacao;
    };
    // Ten items: the discount block right after the items, the observations
    // after the invoice total.
    const Caso casos[] = {{3, 35, 39}, {10, 38, 42}, {11, 36, 40}, {12, 36, 40}, {13, 37, 41}};
    int seq = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.itens);
        NotaSpec n;
        n.seq = ++seq;
        n.numero = 100 + seq;
        n.itens = c.itens;
        n.promocional = 2;
        n.corpo = QStringLiteral("OBSERVACAO DO CORPO");
        m.nota(n);
        const QStringList p = imprime({double(n.seq)}, QStringLiteral("d%1.txt").arg(seq)).front();
        EXPECT_EQ(em(p, c.desconto, 121, 8), QStringLiteral("SUBTOTAL"));
        EXPECT_EQ(em(p, c.observacao, 9, 19), QStringLiteral("OBSERVACAO DO CORPO"));
    }
}

TEST_F(Palmeno, BlankSpeciesPrintsDiversos)
{
    const QString especies[] = {QStringLiteral("   "), QString()};
    int seq = 0;
    for (const QString& e : especies) {
        NotaSpec n;
        n.seq = ++seq;
        n.numero = 100 + seq;
        n.especie = e;
        m.nota(n);
        const QStringList p = imprime({double(n.seq)}, QStringLiteral("e%1.txt").arg(seq)).front();
        EXPECT_EQ(em(p, 54, 34, 8), QStringLiteral("DIVERSOS"));
    }
    NotaSpec n;
    n.seq = 9;
    n.numero = 109;
    m.nota(n);
    EXPECT_EQ(em(imprime({9}, QStringLiteral("e9.txt")).front(), 54, 34, 8), QStringLiteral("CAIXAS  "));
}

TEST_F(Palmeno, FreightServiceWithRetentionBetweenStates)
{
    m.parametros(QStringLiteral("PERCENTUAL_BASE = 20, IMPRIME_FRETE_NOTA = 1"));
    NotaSpec n;
    n.frete = 100;
    n.uf = QStringLiteral("PR");
    const QStringList p = umaPagina(n);
    EXPECT_EQ(p.at(56).mid(9), QStringLiteral("SERVICO DE TRANSPORTE(CONV.ICMS No 25/90 CLAUSULA 2a)"));
    EXPECT_EQ(p.at(57).mid(9), QStringLiteral("VALOR DA PRESTACAO R$              100,00"));
    EXPECT_EQ(p.at(58).mid(9), QStringLiteral("BASE DE CALCULO    R$               20,00"));
    EXPECT_EQ(p.at(59).mid(9), QStringLiteral("ICMS A SER RETIDO  R$                2,40"));
    EXPECT_EQ(p.at(60).mid(9), QStringLiteral("RESPONSAVEL PELO ICMS - PALMENO INDUSTRIA DE ALIMENTOS LTDA"));
}

TEST_F(Palmeno, FreightServiceInsideTheStateAndFob)
{
    m.parametros(QStringLiteral("PERCENTUAL_BASE = 20, IMPRIME_FRETE_NOTA = 1"));
    NotaSpec cif;
    cif.frete = 100;
    m.nota(cif);
    NotaSpec fob = cif;
    fob.seq = 2;
    fob.numero = 102;
    fob.tipoFrete = QStringLiteral("F");
    m.nota(fob);
    const auto p = imprime({1, 2});
    ASSERT_EQ(p.size(), 2u);
    // Same state: no base and retention lines; the responsibility line moves up.
    EXPECT_EQ(p[0].at(58).mid(9), QStringLiteral("RESPONSAVEL PELO ICMS - PALMENO INDUSTRIA DE ALIMENTOS LTDA"));
    EXPECT_EQ(p[0].at(59), QString());
    // FOB: the line is a single blank, whatever invoice the window's grid is on.
    EXPECT_EQ(janela.Q_Nota_Saida.recNo(), 1);
    EXPECT_EQ(p[1].at(58), QString());
    EXPECT_EQ(p[1].at(57).mid(9, 18), QStringLiteral("VALOR DA PRESTACAO"));
}

TEST_F(Palmeno, NoFreightBlockWithoutFreightOnTheInvoiceOrNegativeBase)
{
    const char* sets[] = {"PERCENTUAL_BASE = 20, IMPRIME_FRETE_NOTA = 0", "PERCENTUAL_BASE = -1, IMPRIME_FRETE_NOTA = 1"};
    int seq = 0;
    for (const char* s : sets) {
        SCOPED_TRACE(s);
        m.parametros(QString::fromLatin1(s));
        NotaSpec n;
        n.seq = ++seq;
        n.numero = 100 + seq;
        n.frete = 100;
        m.nota(n);
        const QStringList p = imprime({double(n.seq)}, QStringLiteral("f%1.txt").arg(seq)).front();
        for (int l = 57; l <= 61; ++l)
            EXPECT_EQ(p.at(l - 1), QString()) << "line " << l;
    }
}

TEST_F(Palmeno, IcmsSummaryRowsAndFreightLine)
{
    m.parametros(QStringLiteral("PERCENTUAL_BASE = 0, IMPRIME_FRETE_NOTA = 1"));
    NotaSpec n;
    n.frete = 30;
    m.nota(n);
    // Three rates give three summary rows: bases 110, 120, 130 at 18, 7, 12 %.
    m.db.exec(
        QStringLiteral("UPDATE VARGO_VEN.ITEM_SAIDA_PRODUTO SET ALIQUOTA_ICMS = 7, VALOR_ICMS = 8.4 WHERE SEQUENCIA = 2"));
    m.db.exec(
        QStringLiteral("UPDATE VARGO_VEN.ITEM_SAIDA_PRODUTO SET ALIQUOTA_ICMS = 12, VALOR_ICMS = 15.6 WHERE SEQUENCIA = 3"));
    const QStringList p = imprime({1}).front();
    EXPECT_EQ(p.at(56), linhaCom({{10, "Nat. Op. Base Calculo dos PRODUTOS   Valor do ICMS PRODUTOS  Aliquota"}}));
    // Freight on the invoice: its share (F = 30 at the freight rate of 12 %,
    // 3,60) comes out of every row's base and tax.
    const QString obs = QStringLiteral("VENDA DENTRO DO ESTADO");
    EXPECT_EQ(p.at(57), linhaCom({{10, "   5101"}, {19, "       90,00"}, {32, obs}, {57, "        4,80"}, {74, "7,00"}}));
    EXPECT_EQ(p.at(58), linhaCom({{10, "   5101"}, {19, "      100,00"}, {32, obs}, {57, "       12,00"}, {74, "12,00"}}));
    EXPECT_EQ(p.at(59), linhaCom({{10, "   5101"}, {19, "       80,00"}, {32, obs}, {57, "       16,20"}, {74, "18,00"}}));
    EXPECT_EQ(p.at(60),
              linhaCom({{10, "Base Cálculo FRETE:"},
                        {30, "    30,00"},
                        {42, "Valor ICMS Frete:"},
                        {58, "     3,60"},
                        {67, " Aliq:"},
                        {74, "12,00"}}));
}

TEST_F(Palmeno, RowsWithoutProductKeepTheInvoiceFreightRate)
{
    m.parametros(QStringLiteral("PERCENTUAL_BASE = 0, IMPRIME_FRETE_NOTA = 1"));
    NotaSpec n;
    n.itens = 2;
    n.frete = 30;
    n.suframa = 15.4;
    m.nota(n);
    // A loading-order row after the products, then the Suframa discount row.
    m.db.exec(QStringLiteral("INSERT INTO VARGO_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIA, TIPO, DESCRICAO, "
                             "QUANTIDADE, TOTAL_ITEM) VALUES (1, 3, 3, 'ORDEM DE CARREGAMENTO 2', 0, 0)"));
    const QStringList p = imprime({1}).front();
    EXPECT_EQ(em(p, 30, 15, 23), QStringLiteral("ORDEM DE CARREGAMENTO 2"));
    EXPECT_EQ(em(p, 31, 15, 21), QStringLiteral("DESCONTO ICMS SUFRAMA"));
    // The discount itself travels in DESCONTO_SUFRAMA; the row's amounts are 0.
    EXPECT_EQ(em(p, 31, 147, 10), QStringLiteral("      0,00"));
    EXPECT_EQ(em(p, 31, 5, 7).trimmed(), QString());
    // The freight rate of the products' freight type (12 %), not of the
    // product-less rows printed last.
    EXPECT_EQ(em(p, 59, 58, 9), QStringLiteral("     3,60"));
    EXPECT_EQ(em(p, 59, 74, 5), QStringLiteral("12,00"));
}

TEST_F(Palmeno, IcmsSummaryWithoutFreightKeepsTheStoredAmounts)
{
    struct Caso {
        const char* nome;
        const char* parametros;
        int serosa, icmsSobreFrete;
        bool descontaFrete;
    };
    const Caso casos[] = {
        {"frete fora da nota", "IMPRIME_FRETE_NOTA = 0", 0, 0, false},
        {"serosa sem ICMS no frete", "IMPRIME_FRETE_NOTA = 0", 1, 0, false},
        {"serosa com ICMS no frete", "IMPRIME_FRETE_NOTA = 0", 1, 1, true},
    };
    int seq = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        m.parametros(QStringLiteral("PERCENTUAL_BASE = 0, ") + QString::fromLatin1(c.parametros));
        NotaSpec n;
        n.seq = ++seq;
        n.numero = 100 + seq;
        n.itens = 1;
        n.frete = 30;
        n.serosa = c.serosa;
        n.icmsSobreFrete = c.icmsSobreFrete;
        m.nota(n);
        const QStringList p = imprime({double(n.seq)}, QStringLiteral("r%1.txt").arg(seq)).front();
        const QString obs = QStringLiteral("VENDA DENTRO DO ESTADO");
        if (c.descontaFrete)
            EXPECT_EQ(p.at(57),
                      linhaCom({{10, "   5101"}, {19, "       80,00"}, {32, obs}, {57, "       16,20"}, {74, "18,00"}}));
        else
            EXPECT_EQ(p.at(57),
                      linhaCom({{10, "   5101"}, {19, "      110,00"}, {32, obs}, {57, "       19,80"}, {74, "18,00"}}));
        // The freight line, unless freight is off the invoice and the category is not serosa.
        EXPECT_EQ(p.at(58).isEmpty(), !c.serosa);
        // The serosa category shows the freight in the freight box.
        EXPECT_EQ(em(p, 47, 26, 5).trimmed(), c.serosa ? QStringLiteral("30,00") : QStringLiteral("0,00"));
    }
}

TEST_F(Palmeno, SoapLegalLinesFollowTheOrderNotes)
{
    m.db.exec(QStringLiteral("UPDATE VARGO_FIS.EMPRESA SET RAMO_ATIVIDADE = 'SOAP' WHERE CODIGO_EMPRESA = 1"));
    NotaSpec produtos;
    m.nota(produtos);
    NotaSpec servico;
    servico.seq = 2;
    servico.numero = 102;
    servico.origem = QStringLiteral("S");
    servico.itens = 0;
    m.nota(servico);
    m.db.exec(QStringLiteral("INSERT INTO VARGO_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIA, CODIGO_SERVICO, "
                             "DESCRICAO, CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, TOTAL_ITEM, ALIQUOTA_ICMS) "
                             "VALUES (2, 1, 901, 'ARMAZENAGEM FRIGORIFICADA', 'SV', 3, 100, 300, 0)"));
    const auto p = imprime({1, 2});
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].at(61).mid(9), QStringLiteral("FAVOR DEVOLVER O CANHOTO CARIMBADO E ASSINADO POR EXTENSO E DATADO."));
    EXPECT_EQ(p[0].at(62).mid(9), QStringLiteral("Pedido 20001 - O.C. OC-77"));
    EXPECT_EQ(p[0].at(63).mid(9), QStringLiteral("Romaneio 7000"));
    EXPECT_EQ(p[0].at(64).mid(29), QStringLiteral("Vencimento 14/04/2025 29/04/2025"));
    EXPECT_EQ(p[0].at(65).mid(9), QStringLiteral("Representante ZE VENDAS"));
    EXPECT_EQ(p[0].at(66).mid(9),
              QStringLiteral("O DESTINATARIO DEVERA, COM RELACAO AS OPERACOES C/ MERCADORIAS RECEBIDAS"));
    EXPECT_EQ(p[0].at(67).mid(9),
              QStringLiteral("COM IMPOSTO RETIDO, ESCRITURAR O DOCUMENTO FISCAL NOS TERMOS DO ARTIGO 278"));
    EXPECT_EQ(p[0].at(68).mid(9), QStringLiteral("DO RICMS."));
    // A service invoice: its items from the service SQL, no order notes, the
    // legal lines right after line 61.
    EXPECT_EQ(em(p[1], 28, 5, 7), QStringLiteral("    901"));
    EXPECT_EQ(em(p[1], 28, 15, 25), QStringLiteral("ARMAZENAGEM FRIGORIFICADA"));
    EXPECT_EQ(p[1].at(61).mid(9, 14), QStringLiteral("O DESTINATARIO"));
    EXPECT_EQ(p[1].at(63).mid(9), QStringLiteral("DO RICMS."));
    EXPECT_EQ(p[1].at(64), QString());
}

TEST_F(Palmeno, PersonalTaxNumberAndSealOnlyWhenUsed)
{
    m.parametros(QStringLiteral("UTILIZA_SELO_FISCAL = 0"));
    NotaSpec n;
    n.cliente = 2;
    const QStringList p = umaPagina(n);
    EXPECT_EQ(em(p, 17, 115, 14), QStringLiteral("123.456.789-01"));
    EXPECT_EQ(p.at(23), QString());
}

TEST_F(Palmeno, PdfPageReadsBackWithTheSameText)
{
    m.nota(notaRica());
    const auto p = imprime({1}, QStringLiteral("m.pdf"));
    Q_UNUSED(p);
    QProcess pdf;
    pdf.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), caminho, QStringLiteral("-")});
    ASSERT_TRUE(pdf.waitForFinished(30000));
    ASSERT_EQ(pdf.exitCode(), 0);
    const QString out = QString::fromUtf8(pdf.readAllStandardOutput());
    EXPECT_EQ(out.count(QLatin1Char('\f')), 1) << "one page";
    for (const char* s : {"PALMENO INDUSTRIA DE ALIMENTOS LTDA", "000101", "MERCADO BOA CARNE LTDA", "SUBTOTAL.........:",
                          "VALOR TOTAL......:", "12.345.678/0001-90", "TRANSPORTES RAPIDO LTDA", "Representante ZE VENDAS"})
        EXPECT_TRUE(out.contains(QString::fromLatin1(s))) << s;
}

} // namespace
