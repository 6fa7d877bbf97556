#pragma once
// The statements of the commission report and how their parameters are bound.
// Every amount of the report is computed by these statements; the reports only
// group, sum and print.
#include "vargo/db/types.h"

#include <QStringList>

namespace vargo::db {
class Query;
}

namespace vargo::commission {

/// The window's filters as the statements take them. A value 0 of empresa,
/// agente, comissao or idEquipeVenda means "all".
struct FiltrosComissao {
    double empresa = 0; ///< company code
    double agente = 0; ///< agent code (CODIGO_REPRESENTANTE)
    db::DateTime dataInicial = 0; ///< first settlement day (inclusive)
    db::DateTime dataFinal = 0; ///< last settlement day (inclusive)
    double comissao = 0; ///< commission rate in percent
    double idEquipeVenda = 0; ///< internal sales-team id
    int agrupamento = 0; ///< 0 agent only, 1 team and agent
};

/// Main data (Q_Relatorio): settled sale lines and their commission.
QStringList sqlRelatorio();
/// The same rows, in the same order, without the agent-and-rate summary:
/// RESUMO_VLR_COMISSAO and SEQUENCIAL_RESUMO come back NULL. For a report
/// that reads neither (the synthetic one): numbering and totalling every
/// agent's rates were more than a third of the statement's time.
QStringList sqlRelatorioSemResumo();
/// Deductions of one agent (Q_SubRelatorio).
QStringList sqlSubRelatorio();
/// The text export's commission records: the 20 fields over the main data.
QStringList sqlExportacaoComissoes();
/// The text export's deduction records: the 20 fields over the deductions.
QStringList sqlExportacaoAbatimentos();

/// Binds EMPRESA, AGENTE, DATA_INI, DATA_FIM (dates), COMISSAO,
/// ID_EQUIPE_VENDA (numbers) and AGRUPAMENTO (integer).
void bindRelatorio(db::Query& query, const FiltrosComissao& filtros);

/// Binds CODIGO_REPRESENTANTE, DATA_INICIAL, DATA_FINAL, COMISSAO and
/// CODIGO_EMPRESA. The window's first opening binds the dates as date-time,
/// the reopenings per agent and the export as dates; both hold whole days.
void bindSubRelatorio(db::Query& query, double codigoRepresentante, const FiltrosComissao& filtros,
                      bool datasComoDataHora = false);

} // namespace vargo::commission
