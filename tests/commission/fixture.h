#pragma once
// Small hand-worked data sets for the commission tests, on the host schema.
//
// Report scenario (company 1, user JOAO sees teams 11 and 22 whole), period
// March 2025, rows ordered by customer name:
//  - agent 7 (team 11), no deduction:
//      order 5001 (invoice 1000), receivable T-1 (400, 40 %) settles two lines:
//        Picanha 10 kg, gross 500, rate 2.5  → 500 × 2.5 % × 40 % = 5.000
//        Alcatra 4 kg, gross 100, rate 3 (sold below table: "*") → 1.200
//      order 5002 (invoice 300): one line, Picanha 6 kg, gross 300, rate 2.5,
//        paid by T-3, T-4, T-5 (100 each, 33.33 %): 3 × ROUND(2.49975, 3) = 7.500
//      credits: rate 2.5 → 12.50, rate 3 → 1.20; sale value 900, weight 20,
//      receivables 400 + 3 × 100 = 700
//  - agent 8 (team 11): order 5003 (invoice 200), one line gross 200 rate 2.5,
//      T-6 200 (100 %) → 5.000; a settlement receipt of 300 whose settlement
//      type reverses commission: deduction base 300, commission 7.50 →
//      net −2.50 ("2,50 D")
//  - agent 9 (team 22): order 5004 (invoice 400), one line gross 400 rate 2.5,
//      T-7 400 → 10.000
//
// Statement scenario (agent 20, team 33):
//  - order 6001 (invoice 300), three lines of gross 100 at rates 2.5, 3 and 1,
//    settled by T-20 worth 450: PERCE 150, PERC 100, commissions 3.750, 4.500,
//    1.500 (the uncapped share counts);
//    a receipt discount of 10 on T-20 (counted: the company's DESC1 flag is 1):
//    "Descontos" over the three rate rows, bases 3.33 each plus the 0.01
//    remainder on one row (10.00 in all); commissions 0.03 / 0.08 / 0.10
//    rounded per row plus the order's 0.01 remainder on one row (0.22 in all)
//  - order 6002, commission type of composition 'O', sold at 9 against a
//    table price of 10: commission −10 → dropped
#include "tests/support/engine_db.h"

#include <QDate>
#include <QString>

namespace commissiontest {

inline double dia(int d, int m = 3, int y = 2025)
{
    return vargo::db::toDateTime(QDate(y, m, d));
}

inline QString n(double v)
{
    return QString::number(v, 'g', 17);
}

// One sale line (VENDA_BRUTA), its order item (ITEM_PEDIDO) and product.
struct Linha {
    int seqVenda;
    int seqPedido;
    int numeroPedido;
    int agente;
    int cliente;
    int seqProduto;
    int codigoProduto;
    const char* produto;
    double qtd;
    double valorUnit; // sold
    double valorTabela; // table
    double comissao;
};

inline QString linhaSql(const Linha& l, const char* razaoAgente, const char* cliente, const char* fantasia, double data)
{
    const double bruto = l.qtd * l.valorUnit;
    return QStringLiteral(
               "INSERT INTO VARGO_VEN__VENDA_BRUTA (SEQUENCIAL_VENDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, NUMERO_PEDIDO,"
               " DATA_FATURAMENTO, OPERACAO_CATEGORIA_PEDIDO, CODIGO_REPRESENTANTE, RAZAO_SOCIAL_REPRESENTANTE,"
               " CODIGO_CLIENTE, RAZAO_SOCIAL_CLIENTE, NOME_FANTASIA_CLIENTE, SEQUENCIAL_PRODUTO, CODIGO_PRODUTO,"
               " DESCRICAO_PRODUTO, UNIDADE_MEDIDA_PRODUTO, QUANTIDADE, QUANTIDADE_PESO, QUANTIDADE_PESO_EXISTENTE,"
               " VALOR_UNITARIO, VALOR_UNITARIO_LIQUIDO, VALOR_UNITARIO_TABELA, VALOR_TOTAL_BRUTO, VALOR_TOTAL_TABELA,"
               " PRECO_CUSTO, COMISSAO, DESCONTO_PROMOCIONAL) VALUES (%1, 1, %2, %3, %4, 'V', %5, '%6', %7, '%8', '%9',"
               " %10, %11, '%12', 'UN', %13, %13, %13, %14, %14, %15, %16, %17, 1, %18, 0);\n"
               "INSERT INTO VARGO_VEN__ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO,"
               " QUANTIDADE, QUANTIDADE_PESO, QUANTIDADE_EXPEDIDO, EXPEDIDO, TIPO_UNIDADE_MEDIDA, VALOR_UNITARIO,"
               " VALOR_UNITARIO_TABELA, DESCONTO, COMISSAO) VALUES (%1, %2, %10, %13, %13, %13, 0, 'U', %14, %15, 0, "
               "%18);\n")
        .arg(l.seqVenda)
        .arg(l.seqPedido)
        .arg(l.numeroPedido)
        .arg(n(data))
        .arg(l.agente)
        .arg(QString::fromUtf8(razaoAgente))
        .arg(l.cliente)
        .arg(QString::fromUtf8(cliente))
        .arg(QString::fromUtf8(fantasia))
        .arg(l.seqProduto)
        .arg(l.codigoProduto)
        .arg(QString::fromUtf8(l.produto))
        .arg(n(l.qtd))
        .arg(n(l.valorUnit))
        .arg(n(l.valorTabela))
        .arg(n(bruto))
        .arg(n(l.qtd * l.valorTabela))
        .arg(n(l.comissao));
}

inline QString pedidoSql(int seq, int numero, int agente, int cliente, double faturamento, double valorNota)
{
    return QStringLiteral(
               "INSERT INTO VARGO_VEN__PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE,"
               " CODIGO_REPRESENTANTE, SEQUENCIAL_CATEGORIA_PEDIDO, DATA_FATURAMENTO) VALUES (%1, %2, 1, %3, %4, 1, %5);\n"
               "INSERT INTO VARGO_MAT__NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO,"
               " CODIGO_CLIENTE, UF, VALOR_TOTAL) VALUES (%1, %2, 1, %1, %3, 'SP', %6);\n")
        .arg(seq)
        .arg(numero)
        .arg(cliente)
        .arg(agente)
        .arg(n(faturamento))
        .arg(n(valorNota));
}

inline QString tituloSql(int seq, const char* numero, int cliente, int agente, int pedido, double baixa, double valor)
{
    return QStringLiteral(
               "INSERT INTO VARGO_FIN__TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO,"
               " CODIGO_CLIENTE, CODIGO_REPRESENTANTE, DATA_EMISSAO, DATA_BAIXA, VALOR) VALUES (%1, 1, '%2', %3, %4, %5, "
               "%6, %7);\n"
               "INSERT INTO VARGO_FIN__RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO)"
               " VALUES (%1, %8);\n")
        .arg(seq)
        .arg(QString::fromLatin1(numero))
        .arg(cliente)
        .arg(agente)
        .arg(n(dia(1)))
        .arg(n(baixa))
        .arg(n(valor))
        .arg(pedido);
}

inline QString contaSql(int seq, int agente, int pedido, int tipo)
{
    return QStringLiteral("INSERT INTO VARGO_FIN__CONTA_CORRENTE_AGENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA,"
                          " CODIGO_REPRESENTANTE, ID_TIPO_COMISSAO, SEQUENCIAL_ESPECIE_COMISSAO, SEQUENCIAL_PEDIDO)"
                          " VALUES (%1, 1, %2, %4, 1, %3);\n")
        .arg(seq)
        .arg(agente)
        .arg(pedido)
        .arg(tipo);
}

// Company, user, teams, kinds and the other rows both scenarios share.
inline QString base()
{
    return QStringLiteral(
        "INSERT INTO VARGO_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Frigorífico Alfa'), (2, 'Frigorífico "
        "Beta');\n"
        "INSERT INTO VARGO__EMPRESA_USUARIO (USERNAME, CODIGO_EMPRESA) VALUES ('JOAO', 1), ('JOAO', 2);\n"
        "INSERT INTO VARGO_RH__FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, ID_ENTIDADE, VISUALIZAR_REGIOES)"
        " VALUES (1, 'João', 'JOAO', 500, 1);\n"
        "INSERT INTO VARGO_VEN__PARAMETROS (CODIGO_EMPRESA, FILTRO_DIGITACAO_PEDIDO) VALUES (1, 'E');\n"
        "INSERT INTO VARGO_FIN__PARAMETROS (CODIGO_EMPRESA, REC_ABATE_COMISSAO_DESC1, REC_ABATE_COMISSAO_DESC2)"
        " VALUES (1, 1, 0);\n"
        "INSERT INTO VARGO_VEN__EQUIPE_VENDA (ID_EQUIPE_VENDA, CODIGO_EQUIPE_VENDA, DESCRICAO)"
        " VALUES (10, '11', 'Equipe Norte'), (20, '22', 'Equipe Sul'), (30, '33', 'Equipe Oeste'), (40, '77', 'Equipe "
        "Alheia');\n"
        "INSERT INTO VARGO_VEN__EQUIPE_VENDA_USUARIO (ID_EQUIPE_VENDA, USERNAME, VISUALIZA_PEDIDO_EQUIPE)"
        " VALUES (10, 'JOAO', 1), (20, 'JOAO', 1), (30, 'JOAO', 1);\n"
        "INSERT INTO VARGO_VEN__EQUIPE_VENDA_MEMBRO (ID_EQUIPE_VENDA, CODIGO_REPRESENTANTE)"
        " VALUES (10, 7), (10, 8), (20, 9), (30, 20), (40, 50);\n"
        "INSERT INTO VARGO_VEN__ENTIDADE (ID_ENTIDADE, NOME) VALUES (700, 'Sete'), (800, 'Oito'), (900, 'Nove'),"
        " (2000, 'Vinte'), (5000, 'Cinquenta');\n"
        "INSERT INTO VARGO_FIN__REPRESENTANTE (CODIGO_REPRESENTANTE, ID_ENTIDADE, RAZAO_SOCIAL, NOME_FANTASIA, "
        "ID_TIPO_COMISSAO)"
        " VALUES (7, 700, 'Agente Sete Ltda', 'Sete', 1), (8, 800, 'Agente Oito SA', 'Oito', 1),"
        " (9, 900, 'Agente Nove ME', 'Nove', 1), (20, 2000, 'Agente Vinte', 'Vinte', 1),"
        " (50, 5000, 'Agente de Outra Equipe', 'Cinquenta', 1);\n"
        "INSERT INTO VARGO_FIN__TIPO_COMISSAO (ID_TIPO_COMISSAO, DESCRICAO, COMPOSICAO, LIQUIDACAO) VALUES"
        " (1, 'Normal', 'N', 1), (2, 'Sobre venda', 'O', 1);\n"
        "INSERT INTO VARGO_FIN__ESPECIE_COMISSAO (SEQUENCIAL_ESPECIE_COMISSAO, DESCRICAO, OPERACAO) VALUES (1, 'Crédito', "
        "'C');\n"
        "INSERT INTO VARGO_VEN__CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, OPERACAO) VALUES (1, 'Venda', "
        "'V');\n"
        "INSERT INTO VARGO_FIN__CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, NOME_FANTAZIA, TIPO_PESSOA) VALUES"
        " (55, 'Cliente A', 'A', 'J'), (56, 'Cliente B', 'B', 'J'), (57, 'Cliente C', 'C', 'J'), (60, 'Cliente Z ', 'Z', "
        "'J');\n"
        "INSERT INTO VARGO_VEN__PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_UNIDADE_MEDIDA, PESO_LIQUIDO)"
        " VALUES (900, 900, 'Picanha', 'UN', 1), (901, 901, 'Alcatra', 'UN', 1), (902, 902, 'Maminha', 'UN', 1),"
        " (910, 910, 'Costela; minga', 'UN', 1), (911, 911, 'Cupim', 'UN', 1), (912, 912, 'Fraldinha', 'UN', 1);\n"
        "INSERT INTO VARGO_FIN__TIPO_BAIXA (CODIGO_TIPO_BAIXA, DESCRICAO, GERAR_ESTORNO_COMISSAO) VALUES (3, 'Devolução "
        "parcial', 1);\n");
}

inline QString cenarioRelatorio()
{
    QString s = base();
    s += pedidoSql(100, 5001, 7, 55, dia(1), 1000);
    s += linhaSql({1, 100, 5001, 7, 55, 900, 900, "Picanha", 10, 50, 48, 2.5}, "Agente Sete Ltda", "Cliente A", "A", dia(1));
    s += linhaSql({2, 100, 5001, 7, 55, 901, 901, "Alcatra", 4, 25, 26, 3}, "Agente Sete Ltda", "Cliente A", "A", dia(1));
    s += tituloSql(2000, "T-1", 55, 7, 100, dia(10), 400);
    s += contaSql(1, 7, 100, 1);
    s += pedidoSql(101, 5002, 7, 56, dia(2), 300);
    s += linhaSql({3, 101, 5002, 7, 56, 900, 900, "Picanha", 6, 50, 48, 2.5}, "Agente Sete Ltda", "Cliente B", "B", dia(2));
    s += tituloSql(2002, "T-3", 56, 7, 101, dia(11), 100);
    s += tituloSql(2003, "T-4", 56, 7, 101, dia(12), 100);
    s += tituloSql(2004, "T-5", 56, 7, 101, dia(13), 100);
    s += contaSql(2, 7, 101, 1);
    s += pedidoSql(102, 5003, 8, 57, dia(3), 200);
    s += linhaSql({4, 102, 5003, 8, 57, 902, 902, "Maminha", 2, 100, 100, 2.5}, "Agente Oito SA", "Cliente C", "C", dia(3));
    s += tituloSql(2005, "T-6", 57, 8, 102, dia(15), 200);
    s += contaSql(3, 8, 102, 1);
    s += QStringLiteral("INSERT INTO VARGO_FIN__RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO, SEQUENCIAL_TITULO_RECEBER,"
                        " CODIGO_TIPO_BAIXA, VALOR_LIQUIDO) VALUES (1, 2005, 3, 300);\n");
    s += pedidoSql(103, 5004, 9, 55, dia(4), 400);
    s += linhaSql({5, 103, 5004, 9, 55, 900, 900, "Picanha", 8, 50, 48, 2.5}, "Agente Nove ME", "Cliente A", "A", dia(4));
    s += tituloSql(2006, "T-7", 55, 9, 103, dia(20), 400);
    s += contaSql(4, 9, 103, 1);
    return s;
}

inline QString cenarioConsultas()
{
    QString s;
    s += pedidoSql(200, 6001, 20, 60, dia(1), 300);
    s += linhaSql({20, 200, 6001, 20, 60, 910, 910, "Costela; minga", 5, 20, 20, 2.5}, "Agente Vinte", "Cliente Z ", "Z",
                  dia(1));
    s += linhaSql({21, 200, 6001, 20, 60, 911, 911, "Cupim", 4, 25, 25, 3}, "Agente Vinte", "Cliente Z ", "Z", dia(1));
    s += linhaSql({22, 200, 6001, 20, 60, 912, 912, "Fraldinha", 10, 10, 10, 1}, "Agente Vinte", "Cliente Z ", "Z", dia(1));
    s += tituloSql(2020, "T-20", 60, 20, 200, dia(5), 450);
    s += contaSql(20, 20, 200, 1);
    s += QStringLiteral(
        "INSERT INTO VARGO_FIN__RECEBIMENTO_TITULO (SEQUENCIAL_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER,"
        " DESCONTO1, DESCONTO2) VALUES (1, 2020, 10, 5);\n");
    s += pedidoSql(201, 6002, 20, 60, dia(2), 90);
    s += linhaSql({23, 201, 6002, 20, 60, 911, 911, "Cupim", 10, 9, 10, 0}, "Agente Vinte", "Cliente Z ", "Z", dia(2));
    s += tituloSql(2021, "T-21", 60, 20, 201, dia(6), 90);
    s += contaSql(21, 20, 201, 2);
    return s;
}

// A receivable settled on its own, with no order behind it, that releases an
// agent's commission through an account entry (the main data's second
// source).
inline QString lancamentoSemPedidoSql(int seqConta, int seqTitulo, const char* numero, int cliente, int agente, double baixa,
                                      double valor, double taxa)
{
    return QStringLiteral(
               "INSERT INTO VARGO_FIN__TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO,"
               " CODIGO_CLIENTE, CODIGO_REPRESENTANTE, DATA_EMISSAO, DATA_BAIXA, VALOR) VALUES (%1, 1, '%2', %3, %4, %5, "
               "%6, %7);\n"
               "INSERT INTO VARGO_FIN__CONTA_CORRENTE_AGENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA,"
               " CODIGO_REPRESENTANTE, ID_TIPO_COMISSAO, SEQUENCIAL_ESPECIE_COMISSAO, SEQUENCIAL_TITULO_LIBERACAO,"
               " ALIQUOTA_COMISSAO) VALUES (%8, 1, %4, 1, 1, %1, %9);\n")
        .arg(seqTitulo)
        .arg(QString::fromLatin1(numero))
        .arg(cliente)
        .arg(agente)
        .arg(n(dia(1)))
        .arg(n(baixa))
        .arg(n(valor))
        .arg(seqConta)
        .arg(n(taxa));
}

// Added to the report scenario:
//  - agent 8's account entry without an order: T-30, 200 settled on 16/03,
//    rate 2 → 4.000;
//  - agent 10 (team 11), whom the user sees, with no commission at all.
inline QString cenarioLancamentoSemPedido()
{
    QString s = lancamentoSemPedidoSql(30, 2030, "T-30", 57, 8, dia(16), 200, 2);
    s += QStringLiteral(
        "INSERT INTO VARGO_VEN__ENTIDADE (ID_ENTIDADE, NOME) VALUES (1000, 'Dez');\n"
        "INSERT INTO VARGO_FIN__REPRESENTANTE (CODIGO_REPRESENTANTE, ID_ENTIDADE, RAZAO_SOCIAL, NOME_FANTASIA, "
        "ID_TIPO_COMISSAO)"
        " VALUES (10, 1000, 'Agente Dez', 'Dez', 1);\n"
        "INSERT INTO VARGO_VEN__EQUIPE_VENDA_MEMBRO (ID_EQUIPE_VENDA, CODIGO_REPRESENTANTE) VALUES (10, 10);\n");
    return s;
}

// Added to the report scenario: agent 12, member of teams 11 (id 10) and 22
// (id 20), both seen by the user, and of team 55 (id 5), which the user does
// not see; company 1, March 2025.
//  - order 7001 (invoice 200), no team on the sale: one line gross 200 at
//    2.5 %, T-40 200 (100 %) → 5.000
//  - order 7002 (invoice 400), the sale records team 22: one line gross 400
//    at 2 %, T-41 400 → 8.000
//  - order 7003 (invoice 200), no team: two equal lines (Alcatra 4 × 25) at
//    1 %, T-43 200 → 1.000 each
//  - an account entry without an order: T-42 100 at 3 % → 3.000
// Each counted once: 18.000 in all (rate 2.5: 5, 2: 8, 3: 3, 1: 2). By team,
// the sale's own team where it records one, otherwise the agent's team of
// lowest id among those the user sees: team 11 → 5 + 1 + 1 + 3 = 10.000,
// team 22 → 8.000.
inline QString cenarioAgenteEmDuasEquipes()
{
    QString s = QStringLiteral("INSERT INTO VARGO_VEN__ENTIDADE (ID_ENTIDADE, NOME) VALUES (1200, 'Doze');\n"
                               "INSERT INTO VARGO_FIN__REPRESENTANTE (CODIGO_REPRESENTANTE, ID_ENTIDADE, RAZAO_SOCIAL, "
                               "NOME_FANTASIA, ID_TIPO_COMISSAO)"
                               " VALUES (12, 1200, 'Agente Doze', 'Doze', 1);\n"
                               "INSERT INTO VARGO_VEN__EQUIPE_VENDA (ID_EQUIPE_VENDA, CODIGO_EQUIPE_VENDA, DESCRICAO) "
                               "VALUES (5, '55', 'Equipe Leste');\n"
                               "INSERT INTO VARGO_VEN__EQUIPE_VENDA_MEMBRO (ID_EQUIPE_VENDA, CODIGO_REPRESENTANTE) VALUES "
                               "(20, 12), (10, 12), (5, 12);\n");
    s += pedidoSql(300, 7001, 12, 55, dia(5), 200);
    s += linhaSql({30, 300, 7001, 12, 55, 900, 900, "Picanha", 4, 50, 50, 2.5}, "Agente Doze", "Cliente A", "A", dia(5));
    s += tituloSql(2040, "T-40", 55, 12, 300, dia(21), 200);
    s += contaSql(40, 12, 300, 1);
    s += pedidoSql(301, 7002, 12, 55, dia(6), 400);
    s += linhaSql({31, 301, 7002, 12, 55, 902, 902, "Maminha", 4, 100, 100, 2}, "Agente Doze", "Cliente A", "A", dia(6));
    s += QStringLiteral("UPDATE VARGO_VEN__VENDA_BRUTA SET ID_EQUIPE_VENDA = 20, CODIGO_EQUIPE_VENDA = '22',"
                        " NOME_EQUIPE_VENDA = 'Equipe Sul' WHERE SEQUENCIAL_PEDIDO = 301;\n");
    s += tituloSql(2041, "T-41", 55, 12, 301, dia(22), 400);
    s += contaSql(41, 12, 301, 1);
    s += pedidoSql(302, 7003, 12, 55, dia(7), 200);
    s += linhaSql({32, 302, 7003, 12, 55, 901, 901, "Alcatra", 4, 25, 25, 1}, "Agente Doze", "Cliente A", "A", dia(7));
    s += linhaSql({33, 302, 7003, 12, 55, 901, 901, "Alcatra", 4, 25, 25, 1}, "Agente Doze", "Cliente A", "A", dia(7));
    s += tituloSql(2043, "T-43", 55, 12, 302, dia(23), 200);
    s += contaSql(43, 12, 302, 1);
    s += lancamentoSemPedidoSql(42, 2042, "T-42", 55, 12, dia(24), 100, 3);
    return s;
}

} // namespace commissiontest
