// The Corantil layout on plain text: its own 96-line form, pages of twenty
// item rows with the carried total, the customer block and footer on every
// page, the customer's tax number forms, Suframa and the classification
// legend.

#include "layouts_fixture.h"

#include <QRegularExpression>

namespace {

class Corantil : public LayoutRun {
protected:
    std::vector<QStringList> imprime(const QList<double>& chaves) { return LayoutRun::imprime(exportaCorantil, chaves); }
    /// One invoice of `itens` product rows, printed alone.
    std::vector<QStringList> notaDe(int itens)
    {
        NotaSpec n;
        n.itens = itens;
        m.nota(n);
        return imprime({1});
    }
};

const QString kTransportar = QStringLiteral("A TRANSPORTAR") + QString(43, QLatin1Char('.'));
const QString kTransporte = QStringLiteral("DE TRANSPORTE") + QString(43, QLatin1Char('.'));

TEST_F(Corantil, RichInvoiceOfFortyFiveRowsMatchesTheGoldenPages)
{
    dezClassificacoes();
    m.db.exec(QStringLiteral("UPDATE VARGO_FIN.CLIENTE SET NOME_FANTAZIA = 'BOA CARNE' WHERE CODIGO_CLIENTE = 1"));
    NotaSpec n;
    n.itens = 43;
    n.frete = 45.5;
    m.nota(n);
    linhaTexto(1, 44, QStringLiteral("PRODUTOS CONFORME PEDIDO\r\nDO CLIENTE"));
    linhaSemProduto(1, 45, 3, QStringLiteral("ORDEM DE CARREGAMENTO 1"), 12.5);
    m.db.exec(QStringLiteral("UPDATE VARGO_MAT.NOTA_SAIDA SET ORDEM_CARREGAMENTO = 1"));
    janela.FNumeroRodape = 4321;
    const auto p = imprime({1});
    ASSERT_EQ(p.size(), 3u);
    for (const QStringList& pg : p)
        ASSERT_EQ(pg.size(), 96);

    // Company block on the first page only; the continuation mark on the others.
    EXPECT_EQ(em(p[0], 4, 5, 35), QStringLiteral("PALMENO INDUSTRIA DE ALIMENTOS LTDA"));
    EXPECT_EQ(em(p[0], 5, 148, 6), QStringLiteral("000101"));
    EXPECT_EQ(em(p[0], 4, 110, 2).trimmed(), QString());
    for (int i : {1, 2}) {
        EXPECT_EQ(em(p[i], 4, 5, 10).trimmed(), QString()) << "page " << i + 1;
        EXPECT_EQ(em(p[i], 4, 110, 2), QStringLiteral("XX"));
        EXPECT_EQ(em(p[i], 4, 155, 6), QStringLiteral("004321"));
    }
    // Customer block on every page, with the server's time of day.
    for (const QStringList& pg : p) {
        EXPECT_EQ(em(pg, 11, 62, 5), QStringLiteral("5.101"));
        EXPECT_EQ(em(pg, 15, 110, 18), QStringLiteral("12.345.678/0001-90"));
        EXPECT_EQ(em(pg, 20, 115, 9), QStringLiteral("987654321"));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(em(pg, 20, 152, 8)).hasMatch())
            << em(pg, 20, 152, 8).toStdString();
    }
    // Twenty rows on lines 32 to 51, the carry on 52; the next page starts
    // with the carried total on 32 and its rows from 33.
    EXPECT_EQ(em(p[0], 32, 1, 5), QStringLiteral(" 1001"));
    EXPECT_EQ(em(p[0], 51, 1, 5), QStringLiteral(" 1020"));
    EXPECT_EQ(em(p[0], 52, 8, 56), kTransportar);
    EXPECT_EQ(em(p[0], 52, 66, 9), QStringLiteral(" 4.100,00")); // (11 + ... + 30) x 10
    EXPECT_EQ(em(p[1], 32, 8, 56), kTransporte);
    EXPECT_EQ(em(p[1], 32, 65, 10), QStringLiteral("  4.100,00"));
    EXPECT_EQ(em(p[1], 33, 1, 5), QStringLiteral(" 1021"));
    EXPECT_EQ(em(p[1], 53, 8, 56), kTransportar);
    EXPECT_EQ(em(p[2], 32, 8, 56), kTransporte);
    EXPECT_EQ(em(p[2], 33, 1, 5), QStringLiteral(" 1041"));
    // Rows without product: the text row (joined, at 20 cpi) and the
    // loading-order row of the load's first invoice.
    EXPECT_EQ(em(p[2], 36, 2, 35), QStringLiteral("PRODUTOS CONFORME PEDIDO DO CLIENTE"));
    EXPECT_EQ(em(p[2], 37, 11, 23), QStringLiteral("ORDEM DE CARREGAMENTO 1"));
    EXPECT_EQ(em(p[2], 37, 65, 10), QStringLiteral("     12,50"));
    // Starred boxes and page numbers on the pages that do not carry totals.
    for (int i : {0, 1}) {
        EXPECT_EQ(em(p[i], 60, 3, 10), QString(10, QLatin1Char('*')));
        EXPECT_EQ(em(p[i], 72, 150, 10), QString(10, QLatin1Char('*')));
        EXPECT_EQ(em(p[i], 89, 153, 7), QStringLiteral("0%1 / 03").arg(i + 1));
        EXPECT_EQ(em(p[i], 90, 117, 9), QStringLiteral("BOA CARNE"));
        EXPECT_EQ(em(p[i], 90, 151, 6), QStringLiteral("004321"));
    }
    EXPECT_EQ(em(p[2], 89, 153, 7), QStringLiteral("03 / 03"));
    EXPECT_EQ(em(p[2], 60, 145, 10), QStringLiteral(" 13.760,00"));
    EXPECT_EQ(em(p[2], 63, 3, 10), QStringLiteral("     45,50"));
    EXPECT_EQ(em(p[2], 67, 2, 23), QStringLiteral("TRANSPORTES RAPIDO LTDA"));
    // Legend from line 78 (more than one page), eight of the ten classes.
    EXPECT_EQ(em(p[2], 77, 1, 20).trimmed(), QString());
    for (int l = 78; l <= 85; ++l)
        EXPECT_TRUE(em(p[2], l, 2, 10).contains(QLatin1Char('-'))) << "legend line " << l;
    EXPECT_EQ(em(p[2], 86, 1, 20).trimmed(), QString());

    comparaGolden(QStringLiteral("corantil_rica.txt"), {{20, 152, 8}});
    // The form stays on the host's printer.
    EXPECT_EQ(janela.RDprint.TamanhoQteLinhas(), 96);
    EXPECT_EQ(janela.RDprint.TamanhoQteColunas(), 175);
    EXPECT_EQ(janela.RDprint.TamanhoQteLPP(), 8);
    EXPECT_EQ(janela.RDprint.FonteTamanhoPadrao(), 20);
}

TEST_F(Corantil, PdfKeepsTheWholeFormOnEveryPage)
{
    NotaSpec n;
    n.itens = 45;
    m.nota(n);
    janela.FNumeroRodape = 4321;
    const QString out = imprimePdf(exportaCorantil, {1});
    ASSERT_FALSE(out.isEmpty()) << "pdftotext failed";
    const QStringList paginasPdf = out.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(paginasPdf.size(), 3);
    // The last columns of the 175-column form are on the page: the footer
    // number (to column 156) and the ICMS rate (160-161).
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(paginasPdf[i].contains(QStringLiteral("0%1 / 03").arg(i + 1))) << "page " << i + 1;
        EXPECT_TRUE(paginasPdf[i].contains(QStringLiteral("MERCADO BOA CARNE LTDA"))) << "page " << i + 1;
    }
    EXPECT_TRUE(paginasPdf[0].contains(QStringLiteral("004321")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("300,00\\s+18\\s*\\n")).match(paginasPdf[0]).hasMatch());
    EXPECT_TRUE(paginasPdf[2].contains(QStringLiteral("DE TRANSPORTE")));
}

TEST_F(Corantil, TwentyRowsFitOnePageWithoutCarryOrStars)
{
    const auto p = notaDe(20);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(em(p[0], 51, 1, 5), QStringLiteral(" 1020"));
    EXPECT_FALSE(texto.contains(QStringLiteral("A TRANSPORTAR")));
    EXPECT_FALSE(texto.contains(QStringLiteral("DE TRANSPORTE")));
    EXPECT_FALSE(texto.contains(QLatin1Char('*')));
    EXPECT_EQ(em(p[0], 89, 150, 10).trimmed(), QString());
    EXPECT_EQ(em(p[0], 77, 2, 11), QStringLiteral("A-02013000"));
    EXPECT_EQ(em(p[0], 60, 145, 10), QStringLiteral("  4.100,00"));
}

TEST_F(Corantil, FortyRowsLeaveAThirdPageWithTheTotalsOnly)
{
    const auto p = notaDe(40);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(em(p[1], 52, 1, 5), QStringLiteral(" 1040"));
    EXPECT_EQ(em(p[1], 53, 8, 56), kTransportar);
    EXPECT_EQ(em(p[0], 89, 153, 7), QStringLiteral("01 / 02"));
    EXPECT_EQ(em(p[1], 89, 153, 7), QStringLiteral("02 / 02"));
    // The third page: customer block, no rows and no carried line, the totals.
    EXPECT_EQ(em(p[2], 15, 2, 22), QStringLiteral("MERCADO BOA CARNE LTDA"));
    for (int l = 32; l <= 59; ++l)
        EXPECT_EQ(p[2].at(l - 1).trimmed(), QString()) << "line " << l;
    EXPECT_EQ(em(p[2], 60, 3, 10).contains(QLatin1Char('*')), false);
    EXPECT_EQ(em(p[2], 63, 145, 10).trimmed().isEmpty(), false);
    EXPECT_EQ(em(p[2], 89, 153, 7), QStringLiteral("02 / 02"));
    EXPECT_EQ(em(p[2], 78, 2, 11), QStringLiteral("A-02013000"));
}

TEST_F(Corantil, ForeignCustomerShowsZeroNumberIsentoAndGrossWeight)
{
    m.db.exec(QStringLiteral("INSERT INTO VARGO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, TIPO_PESSOA, CGC, "
                             "INSCRICAO_ESTADUAL, CIDADE, UF) VALUES (3, 'IMPORTADORA DEL SUR SA', 'E', NULL, '4455', "
                             "'MONTEVIDEO', 'EX')"));
    NotaSpec n;
    n.cliente = 3;
    m.nota(n);
    const auto p = imprime({1});
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(em(p[0], 15, 110, 18), QStringLiteral("00.000.000/0000-00"));
    EXPECT_EQ(em(p[0], 20, 115, 8), QStringLiteral("ISENTO  "));
    EXPECT_EQ(em(p[0], 72, 90, 10), QStringLiteral("      4,80")); // gross weight
    EXPECT_EQ(em(p[0], 72, 150, 10), QStringLiteral("       ,00")); // net weight 0 in "###.00"

    // A company customer prints no gross weight there.
    m.nota([] {
        NotaSpec c;
        c.seq = 2;
        c.numero = 102;
        return c;
    }());
    const auto q = imprime({2});
    EXPECT_EQ(em(q[0], 72, 90, 10).trimmed(), QString());
    EXPECT_EQ(em(q[0], 15, 110, 18), QStringLiteral("12.345.678/0001-90"));
}

TEST_F(Corantil, SuframaOnOneInvoiceAndNotOnTheNextInTheSameRun)
{
    m.db.exec(QStringLiteral("INSERT INTO VARGO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, TIPO_PESSOA, CGC, "
                             "INSCRICAO_ESTADUAL, CIDADE, UF, SUFRAMA, DATA_VALIDADE_SUFRAMA) VALUES (4, "
                             "'AMAZONIA CARNES LTDA', 'J', '44555666000177', '112233', 'MANAUS', 'AM', '210000001', "
                             "TO_DATE('31/12/2025', 'DD/MM/YYYY'))"));
    // An enrolment that expired before the invoice counts as none.
    m.db.exec(QStringLiteral("INSERT INTO VARGO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, TIPO_PESSOA, CGC, "
                             "CIDADE, UF, SUFRAMA, DATA_VALIDADE_SUFRAMA) VALUES (5, 'NORTE FRIOS LTDA', 'J', "
                             "'44555666000258', 'MANAUS', 'AM', '210000002', TO_DATE('30/06/2024', 'DD/MM/YYYY'))"));
    struct Caso {
        int seq;
        int cliente;
        bool aliquota;
    };
    const Caso casos[] = {{1, 4, false}, {2, 1, true}, {3, 5, true}};
    for (const Caso& c : casos) {
        NotaSpec n;
        n.seq = c.seq;
        n.numero = 100 + c.seq;
        n.cliente = c.cliente;
        m.nota(n);
    }
    const auto p = imprime({1, 2, 3});
    ASSERT_EQ(p.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(em(p[i], 32, 160, 2).trimmed(), casos[i].aliquota ? QStringLiteral("18") : QString())
            << "invoice " << i + 1;
        EXPECT_EQ(em(p[i], 32, 1, 5), QStringLiteral(" 1001"));
    }
}

// The enrolment's expiry date is compared, not printed: a text that is not a
// date there ends the run with an error naming the invoice, and no file.
TEST_F(Corantil, SuframaExpiryThatIsNotADateIsAnErrorNamingTheInvoice)
{
    m.db.exec(QStringLiteral("UPDATE VARGO_FIN.CLIENTE SET SUFRAMA = '210000001', DATA_VALIDADE_SUFRAMA = 'sem validade' "
                             "WHERE CODIGO_CLIENTE = 1"));
    NotaSpec n;
    n.numero = 321;
    m.nota(n);
    try {
        imprime({1});
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(
            QStringLiteral("invoice 321: DATA_VALIDADE_SUFRAMA holds 'sem validade', which is not a date")))
            << e.what();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

TEST_F(Corantil, LoadingOrderRowOnlyOnTheLoadsFirstInvoice)
{
    for (int seq : {1, 2}) {
        NotaSpec n;
        n.seq = seq;
        n.numero = 100 + seq;
        n.itens = 2;
        m.nota(n);
        linhaSemProduto(seq, 3, 3, QStringLiteral("ORDEM DE CARREGAMENTO"), 0);
        linhaSemProduto(seq, 4, 1, QStringLiteral("OUTRA LINHA"), 7);
        m.db.exec(QStringLiteral("UPDATE VARGO_MAT.NOTA_SAIDA SET ORDEM_CARREGAMENTO = %1 WHERE SEQUENCIAL_NOTA_SAIDA = %1")
                      .arg(seq));
    }
    const auto p = imprime({1, 2});
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(em(p[0], 34, 11, 21), QStringLiteral("ORDEM DE CARREGAMENTO"));
    EXPECT_EQ(em(p[0], 34, 65, 10).trimmed(), QString()); // total 0 is not printed
    EXPECT_EQ(p[1].at(33).trimmed(), QString()); // second invoice: the row keeps its line
    for (const QStringList& pg : p) {
        EXPECT_EQ(em(pg, 35, 2, 11), QStringLiteral("OUTRA LINHA"));
        EXPECT_EQ(em(pg, 35, 65, 10), QStringLiteral("      7,00"));
    }
}

TEST_F(Corantil, OnlyTheFirstEightClassificationsAreListed)
{
    dezClassificacoes();
    const auto p = notaDe(10);
    ASSERT_EQ(p.size(), 1u);
    QStringList legenda;
    for (int l = 77; l <= 86; ++l)
        legenda << p[0].at(l - 1).trimmed();
    EXPECT_EQ(legenda.mid(0, 8).filter(QRegularExpression(QStringLiteral("^[A-J]-0201\\d{4}$"))).size(), 8)
        << legenda.join(u'|').toStdString();
    EXPECT_EQ(legenda.at(8), QString());
    EXPECT_EQ(legenda.at(9), QString());
}

} // namespace
