// The Borvale page and the two layouts printed on it: Borvale (rows without
// product as text, the billing unit's column, the CIF note), Lavendro (every
// row a product, body observation at column 22) and Teviso (its own longer
// form, the invoice number alone on top, every block further down).

#include "layouts_fixture.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

class PaginaBorvale : public LayoutRun {
protected:
    /// A customer with a Suframa enrolment: the host's item SQL adds the
    /// discount row with its text.
    void itensComLinhaSuframa()
    {
        m.db.exec(QStringLiteral("UPDATE VARGO_FIN.CLIENTE SET SUFRAMA = '210000001' WHERE CODIGO_CLIENTE = 1"));
    }
    void motorista()
    {
        m.db.exec(
            QStringLiteral("INSERT INTO VARGO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME) VALUES (20, 'JOAO MOTORISTA')"));
        m.db.exec(QStringLiteral("UPDATE VARGO_VEN.ROMANEIO SET CODIGO_MOTORISTA = 20"));
    }
    /// Guideline price 20,00 (above the invoice's 10,00) for products 1..n.
    void pauta(int n)
    {
        for (int i = 1; i <= n; ++i)
            m.db.exec(QStringLiteral("INSERT INTO VARGO_VEN.ITEM_PRECO VALUES (2, %1, 20)").arg(i));
    }
    /// The rich invoice of the golden pages.
    void notaRica()
    {
        NotaSpec n;
        n.itens = 5;
        n.promocional = 5;
        n.frete = 45.5;
        n.corpo = QStringLiteral("ENTREGAR PELA MANHA.\r\nCONFERIR A TEMPERATURA NO RECEBIMENTO.");
        n.observacoes = {QStringLiteral("ICMS DIFERIDO CONFORME ARTIGO 8 DO ANEXO III DO RICMS.")};
        n.suframa = 25.2;
        m.nota(n);
        m.db.exec(QStringLiteral(
            "UPDATE VARGO_VEN.ITEM_SAIDA_PRODUTO SET CODIGO_UNIDADE_MEDIDA_FATURAM = 'CX' WHERE SEQUENCIA = 2"));
        linhaTexto(1, 6, QStringLiteral("LOTE 4471 VALIDADE 30/04/2025\r\nPRODUTO RESFRIADO"));
        itensComLinhaSuframa();
        pauta(3);
        motorista();
    }
};

TEST_F(PaginaBorvale, BorvaleRichInvoiceMatchesTheGoldenPage)
{
    notaRica();
    const auto p = imprime(exportaBorvale, {1});
    ASSERT_EQ(p.size(), 1u);
    ASSERT_EQ(p[0].size(), 72);
    const QStringList& pg = p[0];
    EXPECT_EQ(em(pg, 4, 5, 35), QStringLiteral("PALMENO INDUSTRIA DE ALIMENTOS LTDA"));
    EXPECT_EQ(em(pg, 5, 148, 6), QStringLiteral("000101"));
    EXPECT_EQ(em(pg, 13, 115, 18), QStringLiteral("12.345.678/0001-90"));
    EXPECT_EQ(em(pg, 21, 5, 7), QStringLiteral("   1001"));
    // Billing unit: row 1 has none (net weight 16,50), row 2 has "CX" (quantity 12).
    EXPECT_EQ(em(pg, 21, 97, 7), QStringLiteral("  16,50"));
    EXPECT_EQ(em(pg, 22, 97, 7), QStringLiteral("    012"));
    // Text row on two lines from 26, then the Suframa discount row on 28.
    EXPECT_EQ(em(pg, 26, 9, 29), QStringLiteral("LOTE 4471 VALIDADE 30/04/2025"));
    EXPECT_EQ(em(pg, 27, 9, 17), QStringLiteral("PRODUTO RESFRIADO"));
    EXPECT_EQ(em(pg, 28, 9, 56), QStringLiteral("DESCONTO REFERENTE AO ICMS - INSCRICAO SUFRAMA 210000001"));
    EXPECT_EQ(em(pg, 28, 140, 10), QStringLiteral("     25,20"));
    EXPECT_EQ(em(pg, 30, 9, 18), QStringLiteral("DESCONTO (5,00%) :"));
    // A line after the discounts, the body on 31 and 32, one line after it.
    EXPECT_EQ(em(pg, 31, 9, 20), QStringLiteral("ENTREGAR PELA MANHA."));
    EXPECT_EQ(em(pg, 32, 9, 38), QStringLiteral("CONFERIR A TEMPERATURA NO RECEBIMENTO."));
    EXPECT_EQ(em(pg, 33, 9, 13), QStringLiteral("ICMS DIFERIDO"));
    // Twelve item lines counted: one line more, then the CIF note.
    EXPECT_EQ(pg.at(33).trimmed(), QString());
    EXPECT_EQ(em(pg, 35, 9, 30), QStringLiteral("VENDA SOB. CLAUSULA CIF. FRETE"));
    EXPECT_TRUE(pg.at(34).endsWith(QStringLiteral("FRETE R$ 45,50")));
    EXPECT_EQ(em(pg, 53, 10, 13), QStringLiteral("Pauta Fiscal:"));
    EXPECT_EQ(em(pg, 54, 85, 8), QStringLiteral("Nat. Op."));
    EXPECT_EQ(em(pg, 62, 10, 25), QStringLiteral("Motorista: JOAO MOTORISTA"));
    comparaGolden(QStringLiteral("borvale_rica.txt"));
}

TEST_F(PaginaBorvale, LavendroRichInvoiceMatchesTheGoldenPage)
{
    notaRica();
    const auto p = imprime(exportaLavendro, {1});
    ASSERT_EQ(p.size(), 1u);
    const QStringList& pg = p[0];
    // Column 97 always the net weight; rows without product print as products.
    EXPECT_EQ(em(pg, 22, 97, 7), QStringLiteral("  18,00"));
    EXPECT_EQ(em(pg, 26, 5, 7).trimmed(), QString());
    EXPECT_EQ(em(pg, 27, 5, 7).trimmed(), QString());
    EXPECT_EQ(em(pg, 27, 135, 10), QStringLiteral("      0,00"));
    // Body observation from column 22, no extra line and no CIF note.
    EXPECT_EQ(em(pg, 30, 22, 20), QStringLiteral("ENTREGAR PELA MANHA."));
    EXPECT_EQ(em(pg, 31, 22, 10), QStringLiteral("CONFERIR A"));
    EXPECT_EQ(em(pg, 32, 9, 13), QStringLiteral("ICMS DIFERIDO"));
    EXPECT_FALSE(texto.contains(QStringLiteral("CLAUSULA CIF")));
    comparaGolden(QStringLiteral("lavendro_rica.txt"));
}

TEST_F(PaginaBorvale, TevisoRichInvoiceMatchesTheGoldenPage)
{
    notaRica();
    const auto p = imprime(exportaTeviso, {1});
    ASSERT_EQ(p.size(), 1u);
    ASSERT_EQ(p[0].size(), 100);
    const QStringList& pg = p[0];
    EXPECT_EQ(em(pg, 1, 127, 6), QStringLiteral("000101"));
    for (int l = 2; l <= 10; ++l)
        EXPECT_EQ(pg.at(l - 1).trimmed(), QString()) << "line " << l;
    EXPECT_EQ(em(pg, 15, 12, 22), QStringLiteral("MERCADO BOA CARNE LTDA"));
    EXPECT_EQ(em(pg, 31, 11, 7), QStringLiteral("   1001"));
    EXPECT_EQ(em(pg, 31, 109, 7), QStringLiteral("  16,50"));
    EXPECT_EQ(em(pg, 58, 141, 6), QStringLiteral("650,00"));
    EXPECT_EQ(em(pg, 65, 12, 23), QStringLiteral("TRANSPORTES RAPIDO LTDA"));
    EXPECT_EQ(em(pg, 74, 10, 13), QStringLiteral("Pauta Fiscal:"));
    EXPECT_EQ(em(pg, 75, 85, 8), QStringLiteral("Nat. Op."));
    EXPECT_EQ(em(pg, 80, 10, 7), QStringLiteral("Pedido "));
    EXPECT_EQ(em(pg, 82, 30, 11), QStringLiteral("Vencimento "));
    EXPECT_EQ(em(pg, 84, 10, 25), QStringLiteral("Motorista: JOAO MOTORISTA"));
    comparaGolden(QStringLiteral("teviso_rica.txt"));
}

TEST_F(PaginaBorvale, TevisoPdfHoldsTheLongerForm)
{
    NotaSpec n;
    n.itens = 27;
    m.nota(n);
    motorista();
    const QString out = imprimePdf(exportaTeviso, {1});
    ASSERT_FALSE(out.isEmpty()) << "pdftotext failed";
    EXPECT_EQ(out.count(QLatin1Char('\f')), 1) << "one page";
    // The invoice number at the top, the rate column near the right edge and
    // the driver on line 84 of the 100-line form.
    for (const char* s : {"000101", "PRODUTO NUMERO 27 RESFRIADO", "Motorista: JOAO MOTORISTA"})
        EXPECT_TRUE(out.contains(QLatin1String(s))) << s;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("370,00\\s+18,0\\s*\\n")).match(out).hasMatch());
}

TEST_F(PaginaBorvale, BorvaleExtraLineBelowNineteenItemsAndCifNote)
{
    struct Caso {
        const char* nome;
        int itens;
        double frete;
        int linhaNota;
    };
    const Caso casos[] = {
        {"3 items", 3, 45.5, 26}, // items 21-23, line 24 after the discounts, one more
        {"19 items", 19, 45.5, 41}, // items 21-39, line 40 + 1, no extra line
        {"no freight", 3, 0, 0},
    };
    int seq = 0;
    for (const Caso& c : casos) {
        NotaSpec n;
        n.seq = ++seq;
        n.numero = 100 + seq;
        n.itens = c.itens;
        n.frete = c.frete;
        m.nota(n);
        const auto p = imprime(exportaBorvale, {double(seq)});
        ASSERT_EQ(p.size(), 1u) << c.nome;
        const int linha = int(p[0].indexOf(QRegularExpression(QStringLiteral("^ {8}VENDA SOB\\. CLAUSULA CIF.*")))) + 1;
        EXPECT_EQ(linha, c.linhaNota) << c.nome;
    }
}

TEST_F(PaginaBorvale, GuidelinePriceGroups)
{
    struct Pos {
        int linha, coluna;
    };
    // Where the last listed product prints, and a place that stays empty.
    struct Linha {
        const char* nome;
        int produtos;
        Pos ultimo;
        Pos vazio;
    };
    const Linha casos[] = {
        {"3 products", 3, {57, 10}, {55, 34}},
        {"5 products", 5, {55, 34}, {56, 34}},
        {"12 products", 12, {58, 58}, {55, 82}},
        {"13 products", 13, {58, 58}, {55, 82}},
    };
    int seq = 0;
    for (const Linha& c : casos) {
        m.db.exec(QStringLiteral("DELETE FROM VARGO_VEN.ITEM_PRECO"));
        pauta(c.produtos);
        NotaSpec n;
        n.seq = ++seq;
        n.numero = 100 + seq;
        n.itens = 14;
        m.nota(n);
        const auto p = imprime(exportaBorvale, {double(seq)});
        ASSERT_EQ(p.size(), 1u);
        const QStringList& pg = p[0];
        EXPECT_EQ(em(pg, 53, 10, 13), QStringLiteral("Pauta Fiscal:")) << c.nome;
        EXPECT_EQ(em(pg, 54, 10, 21), QStringLiteral("Produto   Valor Pauta")) << c.nome;
        EXPECT_EQ(em(pg, 55, 10, 7), QStringLiteral("   1001")) << c.nome;
        EXPECT_EQ(em(pg, 55, 19, 12), QStringLiteral("       20,00")) << c.nome;
        const int ultimo = std::min(c.produtos, 12);
        EXPECT_EQ(em(pg, c.ultimo.linha, c.ultimo.coluna, 7), QStringLiteral("   %1").arg(1000 + ultimo)) << c.nome;
        EXPECT_EQ(em(pg, c.vazio.linha, c.vazio.coluna, 7).trimmed(), QString()) << c.nome;
    }
}

TEST_F(PaginaBorvale, EmptyCustomerStateSkipsSummaryAndGuidelineButKeepsOrderNotes)
{
    m.db.exec(QStringLiteral("INSERT INTO VARGO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, TIPO_PESSOA, CGC, CIDADE) "
                             "VALUES (3, 'CLIENTE SEM ESTADO', 'F', '98765432100', 'ALGUM LUGAR')"));
    pauta(3);
    NotaSpec n;
    n.cliente = 3;
    m.nota(n);
    const auto p = imprime(exportaBorvale, {1});
    ASSERT_EQ(p.size(), 1u);
    EXPECT_FALSE(texto.contains(QStringLiteral("Pauta Fiscal:")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Nat. Op.")));
    EXPECT_EQ(em(p[0], 13, 115, 14), QStringLiteral("987.654.321-00"));
    EXPECT_EQ(em(p[0], 59, 10, 12), QStringLiteral("Pedido 20001"));
    EXPECT_EQ(em(p[0], 61, 10, 23), QStringLiteral("Representante ZE VENDAS"));
}

TEST_F(PaginaBorvale, NoDriverNoDriverLine)
{
    m.nota(NotaSpec{});
    const auto p = imprime(exportaBorvale, {1});
    ASSERT_EQ(p.size(), 1u);
    EXPECT_FALSE(texto.contains(QStringLiteral("Motorista")));
    EXPECT_EQ(em(p[0], 60, 10, 13), QStringLiteral("Romaneio 7000"));
}

TEST_F(PaginaBorvale, LavendroThreeLineBodyObservationMovesTheLinesBelow)
{
    NotaSpec n;
    n.corpo = QStringLiteral("PRIMEIRA LINHA\r\nSEGUNDA LINHA\r\nTERCEIRA LINHA");
    n.observacoes = {QStringLiteral("OBSERVACAO FISCAL")};
    m.nota(n);
    const auto p = imprime(exportaLavendro, {1});
    ASSERT_EQ(p.size(), 1u);
    // Items 21-23, the line after the discount lines is 25; the body on 25
    // to 27, the fiscal observation on 28.
    EXPECT_EQ(em(p[0], 25, 22, 14), QStringLiteral("PRIMEIRA LINHA"));
    EXPECT_EQ(em(p[0], 26, 22, 13), QStringLiteral("SEGUNDA LINHA"));
    EXPECT_EQ(em(p[0], 27, 22, 14), QStringLiteral("TERCEIRA LINHA"));
    EXPECT_EQ(em(p[0], 28, 9, 17), QStringLiteral("OBSERVACAO FISCAL"));
    EXPECT_EQ(p[0].at(24).left(21).trimmed(), QString());
}

TEST_F(PaginaBorvale, TevisoTwentySevenItemsEndAboveTheBoxesAndItsFormStays)
{
    NotaSpec n;
    n.itens = 27;
    m.nota(n);
    const auto p = imprime(exportaTeviso, {1});
    ASSERT_EQ(p.size(), 1u);
    for (int k = 1; k <= 27; ++k)
        EXPECT_EQ(em(p[0], 30 + k, 11, 7), QStringLiteral("   %1").arg(1000 + k)) << "item " << k;
    EXPECT_EQ(em(p[0], 58, 11, 7).trimmed(), QString());
    EXPECT_EQ(janela.RDprint.TamanhoQteLinhas(), 100);
    EXPECT_EQ(janela.RDprint.TamanhoQteColunas(), 165);

    // A later job on the same component keeps the form: column 166 is off it.
    const QString outro = dir.filePath(QStringLiteral("depois.txt"));
    janela.RDprint.setSaida(vargo::textprinter::TRDprint::Saida::ArquivoTexto, outro);
    janela.RDprint.Abrir();
    EXPECT_FALSE(janela.RDprint.Imp(2, 166, QStringLiteral("X")));
    EXPECT_TRUE(janela.RDprint.Imp(2, 160, QStringLiteral("ABCDEF")));
    janela.RDprint.Fechar();
    const auto q = paginas(leArquivo(outro));
    ASSERT_EQ(q.size(), 1u);
    ASSERT_EQ(q[0].size(), 100);
    EXPECT_EQ(q[0].at(1), QString(159, QLatin1Char(' ')) + QStringLiteral("ABCDEF"));
}

} // namespace
