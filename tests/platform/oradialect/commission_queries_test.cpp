// The two commission statements run unchanged on a small data set; the
// amounts are the ones Oracle computes for the same rows. The texts are the
// translator's own data: the main statement as the ERP wrote it
// (main_data_erp.sql, before the corrections the commission module made) and
// the deductions statement (deductions_full.sql).
#include "library_statements.h"
#include "support.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace oratest;

namespace {

// One agent (7) of team E1 that the user JOAO sees whole; order 100 with two
// items at rate 2.5, settled by receivable 2000 (40 % of the invoice) in March
// 2025, plus a current-account entry without order released by receivable 2001.
std::string scenario()
{
    auto d = [](int day) { return std::to_string(days(2025, 3, day)); };
    return "INSERT INTO VARGO_FIS__EMPRESA VALUES (1, 'Frigorífico Alfa', 'Carnes', NULL);"
           "INSERT INTO VARGO_RH__FUNCIONARIO VALUES (1, 'João', 'JOAO', 500, 1);"
           "INSERT INTO VARGO_VEN__EQUIPE_VENDA VALUES (10, 'E1', 'Equipe Norte');"
           "INSERT INTO VARGO_VEN__EQUIPE_VENDA_MEMBRO VALUES (10, 7);"
           "INSERT INTO VARGO_VEN__EQUIPE_VENDA_USUARIO VALUES (10, 'JOAO', 1);"
           "INSERT INTO VARGO_FIN__REPRESENTANTE VALUES (7, 'Agente Sete Ltda', 'Sete', 700, 1);"
           "INSERT INTO VARGO_VEN__PARAMETROS VALUES (1, 'E');"
           "INSERT INTO VARGO_FIN__TIPO_COMISSAO VALUES (1, 'N', 1, 0, 0, 5);"
           "INSERT INTO VARGO_FIN__ESPECIE_COMISSAO VALUES (5, 'C');"
           "INSERT INTO VARGO_FIN__CONTA_CORRENTE_AGENTE VALUES (7, 100, 1, 1, 2.5, 5, 2000, NULL, 30),"
           "                                                    (7, NULL, 1, 1, 3, NULL, 2001, NULL, NULL);"
           "INSERT INTO VARGO_VEN__PRODUTO VALUES (900, 'KG', 1), (901, 'UN', 2);"
           "INSERT INTO VARGO_VEN__VENDA_BRUTA VALUES (100, 5001, 1, 7, 'Agente Sete Ltda', "
        + d(1)
        + ", 55, 'Cliente A', 'A', 900, 'P900', 'Picanha', 'KG', 10, 10, 10, 50, 50, 48, 500.004, 480, 30, 2.5, 0,"
          "  NULL, NULL, NULL, 'V', 1, 1, 1);"
          "INSERT INTO VARGO_MAT__NOTA_SAIDA VALUES (1, 3001, 77, 100, 'SP', 1000);"
          "INSERT INTO VARGO_FIN__CLIENTE VALUES (55, 'Cliente A', NULL);"
          "INSERT INTO VARGO_FIN__TITULO_RECEBER VALUES (2000, 'T-1', 55, 7, "
        + d(1) + ", " + d(10)
        + ", 400, 0, 0),"
          "  (2001, 'T-2', 55, 7, "
        + d(2) + ", " + d(15)
        + ", 200, 0, 0);"
          "INSERT INTO VARGO_FIN__RELACIONAMENTO_TITULO_RECEBER VALUES (2000, 100);"
          "INSERT INTO VARGO_VEN__CATEGORIA_PEDIDO VALUES (1, 'V');"
          "INSERT INTO VARGO_VEN__PEDIDO VALUES (100, 5001, 55, 1, 7, "
        + d(1)
        + ", 0, 0, 1);"
          "INSERT INTO VARGO_VEN__ITEM_PEDIDO VALUES (100, 900, 2.5, 0, 0, 1, 10, 10, 10, 'U', 50, 48),"
          "                                          (100, 901, 2.5, 0, 0, 1, 4, 4, 4, 'U', 25, 25);"
          "INSERT INTO VARGO_FIN__TIPO_BAIXA VALUES (1, 'Devolução parcial', 1);"
          "INSERT INTO VARGO_FIN__RECEBIMENTO_FATURA VALUES (2000, 1, 90);";
}

class OraCommissionQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec(readDataFile("fixture_schema.sql"));
        db.exec(scenario());
        registerRoutines(db.handle());
    }

    std::map<std::string, std::string> row(const Rows& rows, size_t i) const
    {
        std::map<std::string, std::string> m;
        for (size_t c = 0; c < db.columns().size(); ++c)
            m[db.columns()[c]] = rows.at(i).at(c);
        return m;
    }

    Db db;
};

TEST_F(OraCommissionQueries, MainDataComputesTheCommissionOfBothSources)
{
    const std::string sql = readDataFile("main_data_erp.sql");
    const Binds binds = {{":EMPRESA", 1.0},
                         {":AGENTE", 0.0},
                         {":DATA_INI", days(2025, 3, 1)},
                         {":DATA_FIM", days(2025, 3, 31)},
                         {":COMISSAO", 0.0},
                         {":ID_EQUIPE_VENDA", 0.0},
                         {":AGRUPAMENTO", 1LL}};
    const Rows rows = db.oracle(sql, binds);
    const std::vector<std::string> columns = {"CODIGO_EQUIPE_VENDA",
                                              "DESCRICAO_EQUIPE_VENDA",
                                              "CODIGO_REPRESENTANTE",
                                              "RAZAO_SOCIAL_REPRESENTANTE",
                                              "DATA_FATURAMENTO",
                                              "SEQUENCIAL_PEDIDO",
                                              "NUMERO_PEDIDO",
                                              "CODIGO_CLIENTE",
                                              "RAZAO_SOCIAL_CLIENTE",
                                              "NOME_FANTASIA_CLIENTE",
                                              "CODIGO_PRODUTO",
                                              "DESCRICAO_PRODUTO",
                                              "QUANTIDADE_PESO",
                                              "VALOR_UNITARIO_LIQUIDO",
                                              "VALOR_UNITARIO_TABELA",
                                              "VALOR_UNITARIO_TABELA_CALC",
                                              "PRECO_CUSTO",
                                              "VALOR_TOTAL",
                                              "SOBRE_PRECO",
                                              "NUMERO_TITULO",
                                              "DATA_BAIXA",
                                              "VALOR_TITULO",
                                              "VALOR_NOTA",
                                              "PERCE",
                                              "COMISSAO",
                                              "REDUZIDA",
                                              "COMPOSICAO",
                                              "DESCONTO_PROMOCIONAL",
                                              "APLICAR_ALIQUOTA_SOBRE_PRECO",
                                              "ALIQUOTA_SOBREPRECO",
                                              "TIPO_LANCAMENTO",
                                              "PERC",
                                              "VALOR_COMISSAO",
                                              "USUARIO",
                                              "EMPRESA",
                                              "PERIODO",
                                              "RESUMO_VLR_COMISSAO",
                                              "SEQUENCIAL_RESUMO",
                                              "CTRL_PEDIDO_PRODUTO"};
    EXPECT_EQ(db.columns(), columns);
    ASSERT_EQ(rows.size(), 2u) << render(rows);

    auto sale = row(rows, 0);
    EXPECT_EQ(sale["CODIGO_EQUIPE_VENDA"], "E1");
    EXPECT_EQ(sale["DESCRICAO_EQUIPE_VENDA"], "Equipe Norte");
    EXPECT_EQ(sale["QUANTIDADE_PESO"], "10");
    EXPECT_EQ(sale["VALOR_TOTAL"], "500"); // TRUNC(500.004, 2)
    EXPECT_EQ(sale["PERCE"], "40");
    EXPECT_EQ(sale["VALOR_COMISSAO"], "5"); // 500 x 2.5 % x 40 %
    EXPECT_EQ(sale["REDUZIDA"], "NULL");
    EXPECT_EQ(sale["TIPO_LANCAMENTO"], "Comissão");
    EXPECT_EQ(sale["USUARIO"], "JOAO");
    EXPECT_EQ(sale["EMPRESA"], "1 - Frigorífico Alfa");
    EXPECT_EQ(sale["PERIODO"], "01/03/2025 A 31/03/2025");
    EXPECT_EQ(sale["RESUMO_VLR_COMISSAO"], "5");
    EXPECT_EQ(sale["SEQUENCIAL_RESUMO"], "1");
    EXPECT_EQ(sale["CTRL_PEDIDO_PRODUTO"], "5001P900");

    auto entry = row(rows, 1);
    EXPECT_EQ(entry["SEQUENCIAL_PEDIDO"], "0");
    EXPECT_EQ(entry["NUMERO_PEDIDO"], "NULL"); // '' is NULL
    EXPECT_EQ(entry["NOME_FANTASIA_CLIENTE"], "Cliente A");
    EXPECT_EQ(entry["PERCE"], "100");
    EXPECT_EQ(entry["COMISSAO"], "3");
    EXPECT_EQ(entry["VALOR_COMISSAO"], "6"); // 200 x 3 %
    EXPECT_EQ(entry["CTRL_PEDIDO_PRODUTO"], "NULL");

    // Company 0 means all; grouping 0 leaves the team columns null.
    Binds all = binds;
    all[0].second = 0.0;
    all[6].second = 0LL;
    const Rows allRows = db.oracle(sql, all);
    ASSERT_EQ(allRows.size(), 2u);
    EXPECT_EQ(row(allRows, 0)["EMPRESA"], "<TODAS>");
    EXPECT_EQ(row(allRows, 0)["CODIGO_EQUIPE_VENDA"], "NULL");
    // The agent filter is written only in the sale-line source: the statement
    // as it stands keeps the other agent's current-account entry.
    Binds other = binds;
    other[1].second = 8.0;
    const Rows otherRows = db.oracle(sql, other);
    ASSERT_EQ(otherRows.size(), 1u);
    EXPECT_EQ(row(otherRows, 0)["SEQUENCIAL_PEDIDO"], "0");
}

TEST_F(OraCommissionQueries, DeductionsApportionAndComputeCommission)
{
    const Binds binds = {{":CODIGO_REPRESENTANTE", 7.0},
                         {":DATA_INICIAL", days(2025, 3, 1)},
                         {":DATA_FINAL", days(2025, 3, 31)},
                         {":CODIGO_EMPRESA", 1.0},
                         {":COMISSAO", 0.0}};
    const Rows rows = db.oracle(readDataFile("deductions_full.sql"), binds);
    const std::vector<std::string> columns = {"TIPO",
                                              "DESCRICAO_MOVIMENTACAO",
                                              "DATA_FATURAMENTO",
                                              "NUMERO_PEDIDO",
                                              "CODIGO_CLIENTE",
                                              "RAZAO_SOCIAL_CLIENTE",
                                              "VENDA_LIQUIDA",
                                              "VALOR_LIQUIDO",
                                              "NUMERO_TITULO",
                                              "DATA_BAIXA",
                                              "TOTAL_ITEM",
                                              "VALOR_BASE",
                                              "COMISSAO",
                                              "VALOR_COMISSAO",
                                              "RESUMO_VLR_COMISSAO",
                                              "SEQUENCIAL_RESUMO",
                                              "TIPO_LANCAMENTO"};
    EXPECT_EQ(db.columns(), columns);
    ASSERT_EQ(rows.size(), 2u) << render(rows);

    auto baixa = row(rows, 0);
    EXPECT_EQ(baixa["TIPO"], "Baixas");
    EXPECT_EQ(baixa["DESCRICAO_MOVIMENTACAO"], " 00001 - Devolução parcial");
    EXPECT_EQ(baixa["VENDA_LIQUIDA"], "600"); // 10 kg x 50 + 4 x 25
    EXPECT_EQ(baixa["TOTAL_ITEM"], "600");
    EXPECT_EQ(baixa["VALOR_LIQUIDO"], "90");
    EXPECT_EQ(baixa["VALOR_BASE"], "90");
    EXPECT_EQ(baixa["VALOR_COMISSAO"], "2.25");
    EXPECT_EQ(baixa["RESUMO_VLR_COMISSAO"], "3");
    EXPECT_EQ(baixa["TIPO_LANCAMENTO"], "Descontos");

    auto fundersul = row(rows, 1);
    EXPECT_EQ(fundersul["TIPO"], "Fundersul");
    EXPECT_EQ(fundersul["DESCRICAO_MOVIMENTACAO"], " 00000 - Abatimento Referente a Fundersul");
    EXPECT_EQ(fundersul["VALOR_BASE"], "30");
    EXPECT_EQ(fundersul["VALOR_COMISSAO"], "0.75");
    EXPECT_EQ(fundersul["RESUMO_VLR_COMISSAO"], "3");
    std::set<std::string> seq = {baixa["SEQUENCIAL_RESUMO"], fundersul["SEQUENCIAL_RESUMO"]};
    EXPECT_EQ(seq, (std::set<std::string>{"1", "2"}));

    Binds otherRate = binds;
    otherRate[4].second = 3.0;
    EXPECT_TRUE(db.oracle(readDataFile("deductions_full.sql"), otherRate).empty());
}

} // namespace
