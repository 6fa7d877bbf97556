// Blocks shared by the layouts (the company block of Palmeno and Corantil,
// blocks 1 to 5 of Borvale, Lavendro and Teviso), printed on one
// invoice of the fixture at the places a layout would give.

#include "blocos_compartilhados_p.h"
#include "fixture.h"

#include "vargo/textprinter/outputs.h"

#include <gtest/gtest.h>

namespace {

using namespace vargo::mirror::detail;

class Blocos : public ::testing::Test {
protected:
    /// Opens the header on invoice 1 and its items (read to the end, as a
    /// layout leaves them), and a print job.
    void abre()
    {
        janela.abreEmpresa(1);
        janela.Q_Imprime_Nota.sql().setText(janela.FSQLImprimeNota);
        janela.Q_Imprime_Nota.sql().add(QStringLiteral(" AND NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA = 1"));
        janela.Q_Imprime_Nota.open();
        preparaItens(ex, true);
        while (!janela.Q_Item_Nota.eof())
            janela.Q_Item_Nota.next();
        recarregaParametrosEFrete(ex);
        janela.RDprint.Abrir();
    }
    QStringList pagina() { return paginas(vargo::textprinter::renderPlainText(*janela.RDprint.trabalho())).front(); }

    MirrorDb m;
    EspelhoHost janela;
    vargo::mirror::TF_Espelho_Nota_Saida* variavel = &janela;
    Execucao ex{&variavel};
};

TEST_F(Blocos, CompanyBlockFromItsFirstLine)
{
    NotaSpec n;
    m.nota(n);
    abre();
    blocoEmpresa(ex, 10);
    const QStringList p = pagina();
    EXPECT_EQ(em(p, 10, 5, 35), QStringLiteral("PALMENO INDUSTRIA DE ALIMENTOS LTDA"));
    EXPECT_EQ(em(p, 11, 148, 6), QStringLiteral("000101"));
    EXPECT_EQ(em(p, 12, 5, 8), QStringLiteral("CAMPINAS"));
    EXPECT_EQ(em(p, 13, 5, 23), QStringLiteral("CNPJ 12.345.678/0001-90"));
    EXPECT_EQ(em(p, 14, 5, 28), QStringLiteral("INSCRICAO ESTADUAL 123456789"));
    EXPECT_EQ(p.at(8).trimmed(), QString());
    EXPECT_EQ(p.at(14).trimmed(), QString());
}

TEST_F(Blocos, DiscountLines)
{
    NotaSpec n;
    n.promocional = 5; // products 360,00
    m.nota(n);
    m.db.exec(QStringLiteral("UPDATE VARGO_MAT.NOTA_SAIDA SET DESCONTO_CONCEDIDO = 2.5"));
    abre();
    int L = 30, C = 0;
    blocoDescontos(ex, L, C);
    EXPECT_EQ(L, 33);
    EXPECT_EQ(C, 2);
    const QStringList p = pagina();
    EXPECT_EQ(em(p, 31, 9, 18), QStringLiteral("DESCONTO (5,00%) :"));
    EXPECT_EQ(em(p, 31, 135, 10), QStringLiteral("     18,00"));
    EXPECT_EQ(em(p, 32, 9, 18), QStringLiteral("DESCONTO (2,50%) :"));
    EXPECT_EQ(em(p, 32, 135, 10), QStringLiteral("      9,00"));
}

TEST_F(Blocos, ObservationPiecesAndMultiLineBody)
{
    NotaSpec n;
    n.corpo = QStringLiteral("MANTER REFRIGERADO\r\nNÃO EMPILHAR");
    n.observacoes = {QString(200, QLatin1Char('X')), QStringLiteral("SEGUNDA\r\nLINHA")};
    m.nota(n);
    abre();
    int L = 40, C = 0;
    blocoObservacoes(ex, L, C, 22);
    const QStringList p = pagina();
    // Body: two lines by multi-line print (accents folded), then one more.
    EXPECT_EQ(em(p, 40, 22, 18), QStringLiteral("MANTER REFRIGERADO"));
    EXPECT_EQ(em(p, 41, 22, 12), QStringLiteral("NAO EMPILHAR"));
    // Rows at column 9 in pieces of 140: 200 characters take two lines.
    EXPECT_EQ(em(p, 42, 9, 141), QString(140, QLatin1Char('X')));
    EXPECT_EQ(p.at(42).trimmed(), QString(60, QLatin1Char('X')));
    EXPECT_EQ(em(p, 44, 9, 14), QStringLiteral("SEGUNDA LINHA"));
    EXPECT_EQ(L, 45);
    EXPECT_EQ(C, 5);
}

TEST_F(Blocos, FreightBoxValue)
{
    NotaSpec n;
    n.frete = 45.5;
    n.tipoFreteProduto = 2;
    m.nota(n);
    m.parametros(QStringLiteral("IMPRIME_FRETE_NOTA = 0"));
    abre();
    EXPECT_EQ(valorCaixaFrete(ex), QStringLiteral("0,00"));
    m.parametros(QStringLiteral("IMPRIME_FRETE_NOTA = 1"));
    recarregaParametrosEFrete(ex);
    EXPECT_EQ(valorCaixaFrete(ex), QStringLiteral("45,50"));
}

TEST_F(Blocos, SummaryAndGuidelinePricesFourPerGroupUpToTwelve)
{
    NotaSpec n;
    n.itens = 14;
    m.nota(n);
    // Guideline table 2: products 1 to 13 above the invoice price of 10,00,
    // product 14 below it.
    for (int i = 1; i <= 14; ++i)
        m.db.exec(QStringLiteral("INSERT INTO VARGO_VEN.ITEM_PRECO VALUES (2, %1, %2)").arg(i).arg(i == 14 ? 9 : 10 + i));
    abre();
    int L = 0;
    blocoResumoEPauta(ex, L, 54, 58);
    const QStringList p = pagina();
    EXPECT_EQ(em(p, 54, 85, 29), QStringLiteral("Nat. Op. Base Calculo ICMS   "));
    EXPECT_EQ(em(p, 55, 86, 7), QStringLiteral("   5101"));
    EXPECT_EQ(em(p, 53, 10, 13), QStringLiteral("Pauta Fiscal:"));
    for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(em(p, 54, 10 + 24 * g, 21), QStringLiteral("Produto   Valor Pauta")) << "group " << g;
        for (int r = 0; r < 4; ++r) {
            const int produto = 1 + 4 * g + r;
            EXPECT_EQ(em(p, 55 + r, 10 + 24 * g, 7), QStringLiteral("   %1").arg(1000 + produto)) << produto;
            EXPECT_EQ(em(p, 55 + r, 19 + 24 * g, 12), QStringLiteral("       %1,00").arg(10 + produto)) << produto;
        }
    }
    // The thirteenth product is not listed.
    EXPECT_EQ(em(p, 55, 82, 7).trimmed(), QString());
}

TEST_F(Blocos, OrderNotesAndDriver)
{
    m.nota(NotaSpec{});
    m.db.exec(QStringLiteral("INSERT INTO VARGO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME) VALUES (20, 'JOAO MOTORISTA')"));
    m.db.exec(QStringLiteral("UPDATE VARGO_VEN.ROMANEIO SET CODIGO_MOTORISTA = 20"));
    abre();
    blocoNotasPedido(ex, {60, 61, 62, 63, 64});
    const QStringList p = pagina();
    EXPECT_EQ(p.at(59).mid(9), QStringLiteral("Pedido 20001 - O.C. OC-77"));
    EXPECT_EQ(p.at(60).mid(9), QStringLiteral("Romaneio 7000"));
    EXPECT_EQ(p.at(61).mid(29), QStringLiteral("Vencimento 14/04/2025 29/04/2025"));
    EXPECT_EQ(p.at(62).mid(9), QStringLiteral("Representante ZE VENDAS"));
    EXPECT_EQ(p.at(63).mid(9), QStringLiteral("Motorista: JOAO MOTORISTA"));
}

} // namespace
