// The run computation on its own: the credit/debit text, the order-line
// repetition rule and the team summary merge.
#include "vargo/commission/calculo_comissao.h"

#include <gtest/gtest.h>

using namespace vargo::commission;

TEST(CommissionComputation, CreditDebitText)
{
    struct Caso {
        double valor;
        const char* texto;
    };
    const Caso casos[] = {{1234.5, "1.234,50 C"}, {0, "0,00 C"}, {-2.5, "2,50 D"}, {-1234567.891, "1.234.567,89 D"}};
    for (const Caso& c : casos)
        EXPECT_EQ(CalculoComissao::textoCreditoDebito(c.valor), QString::fromLatin1(c.texto)) << c.valor;
}

TEST(CommissionComputation, OrderLineCountsOnceWhileRepeated)
{
    CalculoComissao c;
    c.inicioJanela();
    EXPECT_TRUE(c.detalheAnalitico(QStringLiteral("5001900"), 500, 10));
    EXPECT_FALSE(c.detalheAnalitico(QStringLiteral("5001900"), 500, 10));
    EXPECT_TRUE(c.detalheAnalitico(QStringLiteral("5001901"), 100, 4));
    EXPECT_TRUE(c.detalheAnalitico(QStringLiteral("5001900"), 500, 10)); // only consecutive rows compare
    EXPECT_DOUBLE_EQ(c.FAgenteValorTotal, 1100);
    EXPECT_DOUBLE_EQ(c.FAgentePesoTotal, 24);
    c.rodapeAgenteAnaliticoImpresso();
    EXPECT_DOUBLE_EQ(c.FAgenteValorTotal, 0);
    // The key is kept across runs: a next run starting on the same line
    // treats it as a repetition, until the window is shown again.
    EXPECT_FALSE(c.detalheAnalitico(QStringLiteral("5001900"), 500, 10));
    c.inicioJanela();
    EXPECT_TRUE(c.detalheAnalitico(QStringLiteral("5001900"), 500, 10));
}

TEST(CommissionComputation, SummariesPerAgentAndMergedPerTeam)
{
    CalculoComissao c;
    c.inicioAnalitico();
    c.detalheAnaliticoImpresso(2, QStringLiteral("N"), 2.5, 99, QStringLiteral("11"), 1); // not the rate's first row
    c.detalheAnaliticoImpresso(1, QStringLiteral("N"), 2.5, 12.5, QStringLiteral("11"), 1);
    c.detalheAnaliticoImpresso(1, QStringLiteral("O"), 3, 1.2, QStringLiteral("11"), 1);
    c.abatimentoImpresso(1, 2.5, 7.5, QStringLiteral("11"), 1);
    c.detalheAnaliticoImpresso(1, QStringLiteral("N"), 2.5, 5, QStringLiteral("11"), 1);
    c.detalheAnaliticoImpresso(1, QStringLiteral("N"), 2.5, 10, QStringLiteral("22"), 1);
    EXPECT_EQ(c.Q_Resumo.recordCount(), 5);
    c.Q_Resumo.first();
    c.Q_Resumo.next();
    EXPECT_EQ(c.Q_Resumo.fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("Comissão sobre Venda"));
    c.Q_Resumo.next();
    EXPECT_EQ(c.Q_Resumo.fieldByName(QStringLiteral("TIPO")).asString(), QStringLiteral("D"));
    EXPECT_DOUBLE_EQ(c.Q_Resumo.fieldByName(QStringLiteral("VALOR_COMISSAO")).asFloat(), 7.5);
    EXPECT_DOUBLE_EQ(c.Q_Resumo.fieldByName(QStringLiteral("VALOR_COMISSAO_REAL")).asFloat(), -7.5);

    struct Linha {
        const char* equipe;
        double taxa;
        const char* tipo;
        double valor, real;
    };
    const Linha esperado[]
        = {{"11", 2.5, "C", 17.5, 17.5}, {"11", 3, "C", 1.2, 1.2}, {"11", 2.5, "D", 7.5, -7.5}, {"22", 2.5, "C", 10, 10}};
    auto& t = c.Q_ResumoEquipeVenda;
    ASSERT_EQ(t.recordCount(), 4);
    t.first();
    for (const Linha& l : esperado) {
        EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO_EQUIPE_VENDA")).asString(), QLatin1String(l.equipe));
        EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("COMISSAO")).asFloat(), l.taxa);
        EXPECT_EQ(t.fieldByName(QStringLiteral("TIPO")).asString(), QLatin1String(l.tipo));
        EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("VALOR_COMISSAO")).asFloat(), l.valor);
        EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("VALOR_COMISSAO_REAL")).asFloat(), l.real);
        t.next();
    }
    // Grouping by agent only: nothing per team.
    CalculoComissao s;
    s.detalheAnaliticoImpresso(1, QStringLiteral("N"), 2.5, 12.5, QVariant(), 0);
    s.abatimentoImpresso(1, 2.5, 1, QVariant(), 0);
    EXPECT_TRUE(s.Q_ResumoEquipeVenda.isEmpty());
    EXPECT_EQ(s.Q_Resumo.recordCount(), 2);
}

TEST(CommissionComputation, SyntheticNetTotals)
{
    CalculoComissao c;
    c.inicioSintetico();
    c.detalheSinteticoImpresso(5);
    c.abatimentoSinteticoImpresso(7.5);
    EXPECT_EQ(CalculoComissao::textoCreditoDebito(c.FSubTotalComissaoAgenteSintetico), QStringLiteral("2,50 D"));
    c.rodapeAgenteSinteticoImpresso();
    c.detalheSinteticoImpresso(10);
    EXPECT_DOUBLE_EQ(c.FSubTotalComissaoAgenteSintetico, 10);
    EXPECT_DOUBLE_EQ(c.FSubTotalComissaoEquipeSintetico, 7.5);
    c.rodapeEquipeSinteticoImpresso();
    EXPECT_DOUBLE_EQ(c.FSubTotalComissaoEquipeSintetico, 0);
}
