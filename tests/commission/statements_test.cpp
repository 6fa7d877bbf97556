// The two commission statements, run unchanged through the dialect
// translator on the hand-worked data of fixture.h.
#include "fixture.h"
#include "tests/support/qt_print.h"
#include "vargo/commission/statements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <map>
#include <set>
#include <vector>

using namespace vargo::commission;
using namespace commissiontest;

namespace {

using Row = std::map<QString, QVariant>;

// Copies the whole result into plain maps, so a test can index, filter and compare rows after the
// query is gone. The query must be open already; an empty result gives an empty vector. A map
// sorts its fields by name, so the column order of the statement is lost here while the row order
// is kept.
std::vector<Row> rowsOf(vargo::db::Query& q)
{
    std::vector<Row> rows;
    for (q.first(); !q.eof(); q.next()) {
        Row r;
        for (const QString& f : q.fieldNames())
            r[f] = q.fieldByName(f).value();
        rows.push_back(std::move(r));
    }
    return rows;
}

// The base filter of the tests below: company 1, the whole of March, grouped by team. Rate, team
// and agent keep their defaults; a test that needs one of them sets it on its own copy.
FiltrosComissao marco()
{
    FiltrosComissao f;
    f.empresa = 1;
    f.dataInicial = dia(1);
    f.dataFinal = dia(31);
    f.agrupamento = 1;
    return f;
}

// Loads the hand-worked data before each test and runs either statement with a given filter. Tests
// that need more data add it with execNative before their first query.
class CommissionStatements : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.connection().execNative(cenarioRelatorio());
        db.connection().execNative(cenarioConsultas());
    }

    // Runs the main statement and returns its rows in the order the statement gives them, which
    // several tests rely on. The text is set before the binding, because the filter values go into
    // the parameters of that text.
    std::vector<Row> principal(const FiltrosComissao& f)
    {
        vargo::db::Query q;
        q.sql().setLines(sqlRelatorio());
        bindRelatorio(q, f);
        q.open();
        return rowsOf(q);
    }

    // Runs the deduction statement for one agent. The agent is an argument of its own, so callers
    // can leave the filter's agent field at its default.
    std::vector<Row> abatimentos(double agente, const FiltrosComissao& f)
    {
        vargo::db::Query q;
        q.sql().setLines(sqlSubRelatorio());
        bindSubRelatorio(q, agente, f);
        q.open();
        return rowsOf(q);
    }

    // Keeps the statement's row order, so indexes into the result still test the sorting within
    // one agent.
    static std::vector<Row> doAgente(const std::vector<Row>& rows, int agente)
    {
        std::vector<Row> out;
        for (const Row& r : rows)
            if (r.at(QStringLiteral("CODIGO_REPRESENTANTE")).toInt() == agente)
                out.push_back(r);
        return out;
    }

    // The user name given here is the one MainDataHandWorkedRows expects back in the USUARIO
    // column.
    EngineDb db{QStringLiteral("JOAO")};
};

// A missing column throws from at() and fails the test, but a NULL reads as 0. Where NULL itself
// matters, look at the QVariant with isNull() instead.
double num(const Row& r, const char* f)
{
    return r.at(QString::fromLatin1(f)).toDouble();
}
// As with num(), a missing column throws; a NULL reads as an empty string, so the two can't be
// told apart through this helper.
QString txt(const Row& r, const char* f)
{
    return r.at(QString::fromLatin1(f)).toString();
}

TEST_F(CommissionStatements, MainDataHandWorkedRows)
{
    const auto rows = principal(marco());
    // Agent 7: five rows, customer A before B, then by settlement date.
    const auto a7 = doAgente(rows, 7);
    // Fatal on purpose: the checks further down index up to a7[4].
    ASSERT_EQ(a7.size(), 5u);
    struct Esperado {
        const char* titulo;
        const char* produto;
        double comissao, perce, valor, resumo;
        const char* reduzida;
    };
    // The summary column repeats the sum of the agent's rate on each of its rows: at 2.5 % that is
    // 5.00 + 3 × 2.50 = 12.50 on four rows, while the single 3 % row carries its own 1.20.
    const Esperado esperado[] = {
        {"T-1", "900", 2.5, 40, 5.0, 12.5, ""},    {"T-1", "901", 3, 40, 1.2, 1.2, "*"},
        {"T-3", "900", 2.5, 33.33, 2.5, 12.5, ""}, {"T-4", "900", 2.5, 33.33, 2.5, 12.5, ""},
        {"T-5", "900", 2.5, 33.33, 2.5, 12.5, ""},
    };
    // Rows of the same title are ordered by rate; compare as a set per title.
    for (const Esperado& e : esperado) {
        // Without this flag a row missing from the result would run no expectation at all and the
        // case would pass.
        bool achou = false;
        for (const Row& r : a7) {
            if (txt(r, "NUMERO_TITULO") != QLatin1String(e.titulo) || txt(r, "CODIGO_PRODUTO") != QLatin1String(e.produto))
                continue;
            achou = true;
            EXPECT_DOUBLE_EQ(num(r, "COMISSAO"), e.comissao) << e.titulo;
            EXPECT_DOUBLE_EQ(num(r, "PERCE"), e.perce) << e.titulo;
            EXPECT_NEAR(num(r, "VALOR_COMISSAO"), e.valor, 1e-9) << e.titulo;
            EXPECT_NEAR(num(r, "RESUMO_VLR_COMISSAO"), e.resumo, 1e-9) << e.titulo;
            EXPECT_EQ(txt(r, "REDUZIDA"), QString::fromLatin1(e.reduzida)) << e.titulo;
            EXPECT_EQ(txt(r, "CODIGO_EQUIPE_VENDA"), QStringLiteral("11"));
            EXPECT_EQ(txt(r, "TIPO_LANCAMENTO"), QStringLiteral("Comissão"));
        }
        EXPECT_TRUE(achou) << e.titulo << " " << e.produto;
    }
    // T-1 fills the first two places in either order, so what is read from a7[0] here must hold
    // for both of its rows. Places 2 and 4 then fix T-3 and T-5 after it.
    EXPECT_EQ(txt(a7[0], "NOME_FANTASIA_CLIENTE"), QStringLiteral("A"));
    EXPECT_EQ(txt(a7[4], "NUMERO_TITULO"), QStringLiteral("T-5"));
    // The order number followed by the product code: 5002 and 900.
    EXPECT_EQ(txt(a7[2], "CTRL_PEDIDO_PRODUTO"), QStringLiteral("5002900"));
    EXPECT_EQ(txt(a7[0], "EMPRESA"), QStringLiteral("1 - Frigorífico Alfa"));
    EXPECT_EQ(txt(a7[0], "USUARIO"), QStringLiteral("JOAO"));
    EXPECT_EQ(txt(a7[0], "PERIODO"), QStringLiteral("01/03/2025 A 31/03/2025"));
    // One SEQUENCIAL_RESUMO 1 per agent and rate.
    std::map<std::pair<int, double>, int> primeiros;
    // Adding RESUMO_VLR_COMISSAO only where the number is 1 counts each rate once: 12.50 for agent
    // 7 at 2.5 %, not 4 × 12.50.
    for (const Row& r : rows)
        if (num(r, "SEQUENCIAL_RESUMO") == 1)
            ++primeiros[{static_cast<int>(num(r, "CODIGO_REPRESENTANTE")), num(r, "COMISSAO")}];
    for (const auto& [k, count] : primeiros)
        EXPECT_EQ(count, 1) << k.first << "/" << k.second;
    // A group without any number 1 never enters the map, so the loop above can't notice it; the
    // size does.
    EXPECT_EQ(primeiros.size(), 2u + 1u + 1u + 3u); // 7: two rates; 8; 9; 20: three rates
}

TEST_F(CommissionStatements, ReceivableAboveTheInvoiceAndCompositionOBelowTable)
{
    const auto a20 = doAgente(principal(marco()), 20);
    // Order 6002 (composition 'O' sold below the table price) is dropped.
    ASSERT_EQ(a20.size(), 3u);
    // Looking up a rate that has no row inserts 0, so a missing or doubled rate shows up as a
    // failed amount below.
    std::map<double, double> porTaxa;
    for (const Row& r : a20) {
        EXPECT_EQ(txt(r, "NUMERO_PEDIDO"), QStringLiteral("6001"));
        // The receivable's share may pass 100 %: PERCE stays at 150 and goes into the commission
        // uncapped, while PERC reads 100.
        EXPECT_DOUBLE_EQ(num(r, "PERCE"), 150);
        EXPECT_DOUBLE_EQ(num(r, "PERC"), 100);
        porTaxa[num(r, "COMISSAO")] = num(r, "VALOR_COMISSAO");
    }
    EXPECT_NEAR(porTaxa[2.5], 3.75, 1e-9); // 100 × 2.5 % × 150 %
    EXPECT_NEAR(porTaxa[3], 4.5, 1e-9);
    EXPECT_NEAR(porTaxa[1], 1.5, 1e-9);
}

TEST_F(CommissionStatements, FiltersOfTheMainData)
{
    struct Caso {
        const char* nome;
        double comissao, equipe, agente;
        int agrupamento;
        std::vector<int> agentes;
    };
    // A zero leaves that filter off. The team is chosen by its id and not by the code that is
    // printed: id 20 is the team with code 22. The 20 in the list of agents is an agent's code and
    // has nothing to do with it.
    const Caso casos[] = {
        {"rate 2.5", 2.5, 0, 0, 1, {7, 8, 9, 20}},
        {"team 22", 0, 20, 0, 1, {9}},
        {"agent 8", 0, 0, 8, 0, {8}},
    };
    for (const Caso& c : casos) {
        FiltrosComissao f = marco();
        f.comissao = c.comissao;
        f.idEquipeVenda = c.equipe;
        f.agente = c.agente;
        f.agrupamento = c.agrupamento;
        const auto rows = principal(f);
        std::vector<int> agentes;
        for (const Row& r : rows) {
            const int a = static_cast<int>(num(r, "CODIGO_REPRESENTANTE"));
            // Only a change of agent is noted, so the list also proves that each agent's rows
            // stand together and in order: 7, 7, 8 gives {7, 8}, but 7, 8, 7 would give {7, 8, 7}
            // and fail.
            if (agentes.empty() || agentes.back() != a)
                agentes.push_back(a);
            if (c.comissao > 0) {
                EXPECT_DOUBLE_EQ(num(r, "COMISSAO"), c.comissao) << c.nome;
            }
            // Without team grouping the team must be NULL; txt() would hide the difference from an
            // empty string.
            if (c.agrupamento == 0) {
                EXPECT_TRUE(r.at(QStringLiteral("CODIGO_EQUIPE_VENDA")).isNull()) << c.nome;
            }
        }
        EXPECT_EQ(agentes, c.agentes) << c.nome;
    }
    // The rate filter cuts agent 20 from three rows to one and must leave that row's amount as it
    // was.
    FiltrosComissao f = marco();
    f.comissao = 2.5;
    const auto a20 = doAgente(principal(f), 20);
    ASSERT_EQ(a20.size(), 1u);
    EXPECT_NEAR(num(a20[0], "VALOR_COMISSAO"), 3.75, 1e-9);
}

// The account entries without an order carry the agent filter too: an
// agent's rows are that agent's only, and an agent without commission has
// none.
TEST_F(CommissionStatements, AgentFilterHoldsOnlyThatAgentsRows)
{
    db.connection().execNative(cenarioLancamentoSemPedido());
    struct Caso {
        double agente;
        std::multiset<QString> linhas;
    };
    // Multisets ignore the order but keep repeats: T-1 stands twice because it pays two products,
    // and losing or doubling one of them fails.
    const Caso casos[] = {
        {7, {"7 T-1", "7 T-1", "7 T-3", "7 T-4", "7 T-5"}},
        {8, {"8 T-6", "8 T-30"}},
        {10, {}},
    };
    for (const Caso& c : casos) {
        for (int agrupamento : {0, 1}) {
            FiltrosComissao f = marco();
            f.agente = c.agente;
            f.agrupamento = agrupamento;
            std::multiset<QString> linhas;
            for (const Row& r : principal(f))
                linhas.insert(txt(r, "CODIGO_REPRESENTANTE") + u' ' + txt(r, "NUMERO_TITULO"));
            EXPECT_EQ(linhas, c.linhas) << "agent " << c.agente << ", grouping " << agrupamento;
        }
    }
    // Over all agents the entry is there once, as agent 8's, worth 200 × 2 %.
    const auto a8 = doAgente(principal(marco()), 8);
    ASSERT_EQ(a8.size(), 2u);
    // The order of the two rows is left open. If neither is T-30 this falls back to a8[1], and the
    // next check reports it.
    const Row& t30 = txt(a8[0], "NUMERO_TITULO") == QLatin1String("T-30") ? a8[0] : a8[1];
    EXPECT_EQ(txt(t30, "NUMERO_TITULO"), QStringLiteral("T-30"));
    EXPECT_NEAR(num(t30, "VALOR_COMISSAO"), 4.0, 1e-9);
    // An entry without an order carries 0 here, not NULL, which txt() would return as an empty
    // string.
    EXPECT_EQ(txt(t30, "SEQUENCIAL_PEDIDO"), QStringLiteral("0"));
}

// An agent in two sales teams: every sale line (and account entry) counts
// once, under one team when grouped by team; two equal lines of one order
// are two lines.
TEST_F(CommissionStatements, ASaleLineOfAnAgentInTwoTeamsCountsOnce)
{
    // Agent 12's lines are worth 5 + 8 + 3 + 1 + 1 = 18. The two entries of 1 are separate equal
    // lines and must both survive.
    db.connection().execNative(cenarioAgenteEmDuasEquipes());
    // "team|rate|commission" of each row of agent 12.
    const std::multiset<QString> semEquipe{"|1|1", "|1|1", "|2.5|5", "|2|8", "|3|3"};
    // Without a team filter the sale worth 8 goes to its own team 22 and everything else to team
    // 11, so the teams add up to 10 + 8 = 18.
    const std::multiset<QString> porEquipe{"11|1|1", "11|1|1", "11|2.5|5", "11|3|3", "22|2|8"};
    // With a team chosen, lines that name no other team follow the membership: all five show under
    // 22, but under 11 the sale made for team 22 drops out and 10 is left.
    const std::multiset<QString> equipe22{"22|1|1", "22|1|1", "22|2.5|5", "22|2|8", "22|3|3"};
    const std::multiset<QString> equipe11{"11|1|1", "11|1|1", "11|2.5|5", "11|3|3"};
    const std::multiset<QString> semEquipe11{"|1|1", "|1|1", "|2.5|5", "|3|3"};
    struct Caso {
        const char* nome;
        int agrupamento;
        double equipe;
        double agente;
        std::multiset<QString> linhas;
    };
    // The teams are given by id: 20 is team 22, 10 is team 11 and 5 is team 55.
    const Caso casos[] = {
        {"no grouping", 0, 0, 0, semEquipe},
        {"no grouping, the agent chosen", 0, 0, 12, semEquipe},
        {"by team", 1, 0, 0, porEquipe},
        {"by team, the agent chosen", 1, 0, 12, porEquipe},
        {"team 22 (the sale's team and a membership)", 1, 20, 0, equipe22},
        {"team 22, no grouping", 0, 20, 0, semEquipe},
        {"team 11 (a membership; the team-22 sale stays out)", 1, 10, 0, equipe11},
        {"team 11, no grouping", 0, 10, 12, semEquipe11},
        {"team 55, which the user does not see", 1, 5, 0, {}},
    };
    for (const Caso& c : casos) {
        FiltrosComissao f = marco();
        f.agrupamento = c.agrupamento;
        f.idEquipeVenda = c.equipe;
        f.agente = c.agente;
        const auto rows = doAgente(principal(f), 12);
        std::multiset<QString> linhas;
        std::map<double, double> porTaxa;
        double total = 0;
        for (const Row& r : rows) {
            // Rounding to three decimals keeps floating-point noise out of the text, so a value a
            // hair off 5 still compares as "5". The unrounded total is checked separately below.
            linhas.insert(txt(r, "CODIGO_EQUIPE_VENDA") + u'|' + n(num(r, "COMISSAO")) + u'|'
                          + n(std::round(num(r, "VALOR_COMISSAO") * 1000) / 1000));
            porTaxa[num(r, "COMISSAO")] += num(r, "VALOR_COMISSAO");
            total += num(r, "VALOR_COMISSAO");
        }
        EXPECT_EQ(linhas, c.linhas) << c.nome;
        double esperado = 0;
        // Section 2 is the commission: "22|2|8" gives 8. With no team the text starts with the
        // separator, and the empty first section still counts, so "|1|1" gives 1.
        for (const QString& l : c.linhas)
            esperado += l.section(u'|', 2).toDouble();
        EXPECT_NEAR(total, esperado, 1e-9) << c.nome;
        // The per-rate summary is the single count's sum, numbered 1..n.
        std::map<double, std::vector<int>> sequencias;
        // A second pass, because porTaxa holds the full sum of a rate only after all rows have
        // been read. At rate 1 both rows must show 2.
        for (const Row& r : rows) {
            EXPECT_NEAR(num(r, "RESUMO_VLR_COMISSAO"), porTaxa[num(r, "COMISSAO")], 1e-9) << c.nome;
            sequencias[num(r, "COMISSAO")].push_back(static_cast<int>(num(r, "SEQUENCIAL_RESUMO")));
        }
        for (auto& [taxa, seq] : sequencias) {
            // The numbers need not follow the row order, so they are sorted first. A line counted
            // twice or a number shared by two rows breaks the run from 1 to n.
            std::sort(seq.begin(), seq.end());
            for (size_t i = 0; i < seq.size(); ++i)
                EXPECT_EQ(seq[i], static_cast<int>(i + 1)) << c.nome << " rate " << taxa;
        }
    }
    // The other agents' rows do not move.
    FiltrosComissao f = marco();
    EXPECT_EQ(doAgente(principal(f), 7).size(), 5u);
}

// T-20's discount of 10 is split over its three rates: 3.33 + 3.33 + 3.34 = 10. Which row takes
// the extra cent is left open; that exactly one does is not.
TEST_F(CommissionStatements, DiscountDeductionsCarryTheRoundingRemainderOnOneRow)
{
    const auto rows = abatimentos(20, marco());
    ASSERT_EQ(rows.size(), 3u);
    double bases = 0, comissoes = 0;
    int comResto = 0;
    for (const Row& r : rows) {
        EXPECT_EQ(txt(r, "TIPO"), QStringLiteral("Descontos"));
        EXPECT_EQ(txt(r, "TIPO_LANCAMENTO"), QStringLiteral("Descontos"));
        EXPECT_TRUE(txt(r, "DESCRICAO_MOVIMENTACAO").endsWith(QStringLiteral("00000 - DESCONTOS")))
            << txt(r, "DESCRICAO_MOVIMENTACAO").toStdString();
        EXPECT_DOUBLE_EQ(num(r, "VALOR_LIQUIDO"), 10); // DESCONTO2 is not counted: its flag is 0
        const double b = num(r, "VALOR_BASE");
        EXPECT_TRUE(std::abs(b - 3.33) < 1e-9 || std::abs(b - 3.34) < 1e-9) << b;
        // The comparison adds 1 for the row with the remainder and 0 for the others.
        comResto += std::abs(b - 3.34) < 1e-9;
        bases += b;
        comissoes += num(r, "VALOR_COMISSAO");
        EXPECT_NEAR(num(r, "RESUMO_VLR_COMISSAO"), num(r, "VALOR_COMISSAO"), 1e-9); // one row per rate
        EXPECT_DOUBLE_EQ(num(r, "SEQUENCIAL_RESUMO"), 1);
    }
    EXPECT_EQ(comResto, 1);
    EXPECT_NEAR(bases, 10.0, 1e-9);
    // A third of 10 at 2.5, 3 and 1 % comes to about 0.083, 0.100 and 0.033, together 0.217.
    // Rounded one by one they would add up to 0.21; the rows must add up to the rounded total,
    // 0.22.
    EXPECT_NEAR(comissoes, 0.22, 1e-9);

    FiltrosComissao f = marco();
    f.comissao = 2.5;
    const auto so25 = abatimentos(20, f);
    ASSERT_EQ(so25.size(), 1u);
    EXPECT_DOUBLE_EQ(num(so25[0], "COMISSAO"), 2.5);
}

// The synthetic report's main data: every row of the full statement in the
// same order, the two summary columns NULL. Two equal sale lines of one
// order stay two rows (the full statement's DISTINCT removes nothing).
TEST_F(CommissionStatements, MainDataWithoutTheSummaryKeepsEveryRowInOrder)
{
    // Repeats agent 7's line of product 900 in order 5001, which takes the agent from five rows to
    // six.
    db.connection().execNative(linhaSql({30, 100, 5001, 7, 55, 900, 900, "Picanha", 10, 50, 48, 2.5}, "Agente Sete Ltda",
                                        "Cliente A", "A", dia(1)));
    for (int agrupamento : {0, 1}) {
        SCOPED_TRACE(agrupamento);
        FiltrosComissao f = marco();
        f.empresa = 0;
        f.agrupamento = agrupamento;
        const auto completa = principal(f);
        vargo::db::Query q;
        q.sql().setLines(sqlRelatorioSemResumo());
        // The same binding serves both statements, so a parameter added to one of them has to suit
        // the other too.
        bindRelatorio(q, f);
        q.open();
        const auto semResumo = rowsOf(q);
        ASSERT_EQ(semResumo.size(), completa.size());
        // Comparing the two results alone would still pass if both had merged the repeated line;
        // the fixed count would not.
        EXPECT_EQ(doAgente(semResumo, 7).size(), 6u); // the repeated line counts twice
        for (size_t i = 0; i < completa.size(); ++i) {
            // Equal field counts, together with at() throwing on an unknown name, prove that both
            // statements return the same set of columns.
            ASSERT_EQ(semResumo[i].size(), completa[i].size());
            for (const auto& [campo, valor] : completa[i]) {
                SCOPED_TRACE(campo.toStdString());
                const QVariant& outro = semResumo[i].at(campo);
                if (campo == QLatin1String("RESUMO_VLR_COMISSAO") || campo == QLatin1String("SEQUENCIAL_RESUMO"))
                    EXPECT_TRUE(outro.isNull());
                else
                    EXPECT_EQ(outro, valor) << i;
            }
        }
    }
}

// A title's discount comes from its receipts, its cheque receipts (each
// discount counted as the company's parameters say) and its approved
// instructions that raise or lower the abatement; a title whose discount is
// not above zero gives no discount rows. Agent 20's T-20 starts with a
// receipt discount of 10 (DESC1, counted) and 5 (DESC2, not counted).
TEST_F(CommissionStatements, DiscountOfATitleFromEverySource)
{
    // Removes the receipts, so that what remains of the discount can only come from the source the
    // case adds.
    const QString semRecibo = QStringLiteral("DELETE FROM VARGO_FIN__RECEBIMENTO_TITULO;\n");
    // Instruction 41 raises the abatement (type 'A') and 42 lowers it (type 'S').
    const QString instrucoes = QStringLiteral(
        "INSERT INTO VARGO_FIN__INSTRUCAO_COBRANCA (CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, TIPO_MODIFICACAO,"
        " CAMPO_MODIFICACAO, GERA_ESTORNO_COMISSAO) VALUES (41, 'Abatimento', 'A', 'A', 1),"
        " (42, 'Cancela abatimento', 'S', 'A', 1);\n");
    // Builds an approved instruction on title 2020, which is T-20. The bulletin goes into the SQL
    // without quotes, so "NULL" becomes a real NULL and "77" a number; the value is quoted as
    // text.
    const auto instrucao = [](int seq, int codigo, const char* valor, const char* boletim) {
        return QStringLiteral("INSERT INTO VARGO_FIN__INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_TITULO,"
                              " SEQUENCIAL_TITULO_RECEBER, CODIGO_INSTRUCAO_COBRANCA, COMPLEMENTO, SITUACAO_APROVACAO,"
                              " ID_BOLETIM_OCORRENCIA_DEV) VALUES (%1, 2020, %2, '%3', 'A', %4);\n")
            .arg(seq)
            .arg(codigo)
            .arg(QString::fromLatin1(valor), QString::fromLatin1(boletim));
    };
    struct Caso {
        const char* nome;
        QString sql;
        double desconto; // VALOR_LIQUIDO of the discount rows; 0: none
    };
    // The cheque case counts 7 and leaves out the 4 of DESCONTO2. Without parameters the receipt's
    // 10 counts for nothing but an instruction still does, hence 12 and not 22. Lowering 5 by 8
    // gives -3, so no rows; without the bulletin the 8 is ignored and 5 stays.
    const Caso casos[] = {
        {"receipt, DESC1 counted", QString(), 10},
        {"both receipt discounts counted",
         QStringLiteral("UPDATE VARGO_FIN__PARAMETROS SET REC_ABATE_COMISSAO_DESC2 = 1;\n"), 15},
        {"receipt, only the uncounted DESC2",
         QStringLiteral("UPDATE VARGO_FIN__RECEBIMENTO_TITULO SET DESCONTO1 = NULL;\n"), 0},
        {"cheque receipt",
         semRecibo
             + QStringLiteral("INSERT INTO VARGO_FIN__RECEBIMENTO_TITULO_CHEQUE (SEQUENCIAL_RECEBIMENTO_CHEQUE,"
                              " SEQUENCIAL_TITULO_RECEBER, DESCONTO1, DESCONTO2) VALUES (1, 2020, 7, 4);\n"),
         7},
        {"company without parameters", QStringLiteral("DELETE FROM VARGO_FIN__PARAMETROS;\n"), 0},
        {"abatement instruction", semRecibo + instrucoes + instrucao(1, 41, "12", "NULL"), 12},
        {"abatement instruction, company without parameters",
         QStringLiteral("DELETE FROM VARGO_FIN__PARAMETROS;\n") + instrucoes + instrucao(1, 41, "12", "NULL"), 12},
        {"instruction lowering the abatement below zero",
         semRecibo + instrucoes + instrucao(1, 41, "5", "NULL") + instrucao(2, 42, "8", "77"), 0},
        {"lowering instruction without a return bulletin is not counted",
         semRecibo + instrucoes + instrucao(1, 41, "5", "NULL") + instrucao(2, 42, "8", "NULL"), 5},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case changes the data inside a savepoint, so the next one starts again from what
        // SetUp loaded.
        db.connection().execNative(QStringLiteral("SAVEPOINT caso;\n") + c.sql);
        std::vector<Row> descontos;
        // The statement can also return settlement rows of type "Baixas", which are not part of
        // this test.
        for (const Row& r : abatimentos(20, marco()))
            if (txt(r, "TIPO") == QLatin1String("Descontos"))
                descontos.push_back(r);
        if (c.desconto == 0) {
            EXPECT_TRUE(descontos.empty());
        } else {
            EXPECT_EQ(descontos.size(), 3u); // one per rate of T-20's lines
            for (const Row& r : descontos)
                EXPECT_NEAR(num(r, "VALOR_LIQUIDO"), c.desconto, 1e-9);
        }
        // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE closes it, so that
        // the savepoints don't nest deeper with every case.
        db.connection().execNative(QStringLiteral("ROLLBACK TO caso; RELEASE caso;"));
    }
}

// The deduction is 300 at 2.5 %, which is 7.50. The two empty results show that it belongs to
// agent 8 alone and that the period filter reaches this statement too.
TEST_F(CommissionStatements, SettlementReceiptDeduction)
{
    const auto rows = abatimentos(8, marco());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(txt(rows[0], "TIPO"), QStringLiteral("Baixas"));
    // Only the end of the description is fixed here: the code and the text of the movement.
    EXPECT_TRUE(txt(rows[0], "DESCRICAO_MOVIMENTACAO").endsWith(QStringLiteral("00003 - Devolução parcial")));
    EXPECT_NEAR(num(rows[0], "VALOR_BASE"), 300, 1e-9);
    EXPECT_NEAR(num(rows[0], "VALOR_COMISSAO"), 7.5, 1e-9);
    EXPECT_TRUE(abatimentos(7, marco()).empty());
    FiltrosComissao abril = marco();
    abril.dataInicial = dia(1, 4);
    abril.dataFinal = dia(30, 4);
    EXPECT_TRUE(abatimentos(8, abril).empty());
}

} // namespace

namespace {

// The export's outer SELECT over the main data runs; the same wrapping of the
// deduction statement nests one level deeper than the embedded engine's
// parser takes (the export lays those rows out itself). This test notices
// the day the engine accepts it.
TEST_F(CommissionStatements, ExportWrappingOfTheStatements)
{
    FiltrosComissao f = marco();
    f.agente = 7;
    vargo::db::Query q;
    q.sql().setLines(sqlExportacaoComissoes());
    bindRelatorio(q, f);
    q.open();
    EXPECT_EQ(q.fieldCount(), 20);
    // The same five rows that the main statement gives for agent 7; the outer SELECT must not drop
    // or merge any.
    EXPECT_EQ(q.recordCount(), 5);

    vargo::db::Query d;
    d.sql().setLines(sqlExportacaoAbatimentos());
    bindSubRelatorio(d, 8, f);
    // Both outcomes pass: the statement opens with the same 20 columns as the other export, or it
    // fails with exactly this parser message. Any other error text fails the test.
    try {
        d.open();
        EXPECT_EQ(d.fieldCount(), 20);
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("parser stack overflow"))) << e.what();
    }
}

} // namespace
