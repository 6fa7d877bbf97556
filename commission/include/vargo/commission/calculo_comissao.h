#pragma once
// What the commission reports compute while they run, apart from any window
// or report: the agent's sale value and weight over distinct order lines, the
// receivables' total, the synthetic net totals, and the two summary tables
// (per agent, per sales team) filled from the rows the report prints.
// The report's band events call these in the order the engine prints the
// bands; tests call them directly.
#include "vargo/db/query.h"

#include <QString>

namespace vargo::commission {

class CalculoComissao {
public:
    CalculoComissao();

    // --- running totals (window fields) -------------------------------------
    double FAgenteValorTotal = 0;
    double FAgentePesoTotal = 0;
    QString FCtrlPedidoProduto;
    double total_titulo = 0;
    double FSubTotalComissaoAgenteSintetico = 0;
    double FSubTotalComissaoEquipeSintetico = 0;

    // --- summary tables -----------------------------------------------------
    // Columns: DESCRICAO, COMISSAO, VALOR_COMISSAO, VALOR_COMISSAO_REAL, TIPO;
    // the team table starts with CODIGO_EQUIPE_VENDA. Rows stay in the order
    // they were appended.
    db::MemTable Q_Resumo;
    db::MemTable Q_ResumoEquipeVenda;
    void esvaziaResumo();
    void esvaziaResumoEquipeVenda();

    /// Window shown: everything back to its start.
    void inicioJanela();
    /// Analytic run starts: receivables' total 0, summaries empty.
    void inicioAnalitico();
    /// Synthetic run starts: both synthetic totals 0.
    void inicioSintetico();

    /// Analytic detail before print. Returns true when the row starts a new
    /// order line (its product columns print, its value and weight count);
    /// false for a further receivable of the same line (only consecutive rows
    /// are compared).
    bool detalheAnalitico(const QString& ctrlPedidoProduto, double valorTotal, double quantidadePeso);

    /// Analytic detail after print: the row with SEQUENCIAL_RESUMO 1 of its
    /// agent and rate adds the rate's credit to the summaries.
    void detalheAnaliticoImpresso(int sequencialResumo, const QString& composicao, double comissao,
                                  double resumoValorComissao, const QVariant& codigoEquipeVenda, int agrupamento);

    /// Receivable group header after print.
    void cabecalhoTituloImpresso(double valorTitulo) { total_titulo += valorTitulo; }

    /// Analytic agent footer after print.
    void rodapeAgenteAnaliticoImpresso();

    /// Deduction detail after print (analytic): the row with
    /// SEQUENCIAL_RESUMO 1 of its rate adds the rate's debit.
    void abatimentoImpresso(int sequencialResumo, double comissao, double resumoValorComissao,
                            const QVariant& codigoEquipeVenda, int agrupamento);

    /// Synthetic detail / deduction detail after print.
    void detalheSinteticoImpresso(double valorComissao);
    void abatimentoSinteticoImpresso(double valorComissao);
    void rodapeAgenteSinteticoImpresso() { FSubTotalComissaoAgenteSintetico = 0; }
    void rodapeEquipeSinteticoImpresso() { FSubTotalComissaoEquipeSintetico = 0; }

    /// A signed amount as credit or debit: "1.234,50 C" for zero or more,
    /// the absolute value with " D" below zero (no minus sign).
    static QString textoCreditoDebito(double valor);

private:
    void somaEquipe(const QVariant& codigoEquipeVenda, const QString& descricao, double comissao, double valor,
                    double valorReal, const QString& tipo);
};

} // namespace vargo::commission
