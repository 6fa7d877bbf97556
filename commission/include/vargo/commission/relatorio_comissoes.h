#pragma once
// The commission-by-settlement reports and the data they walk: the two
// statements, the summary tables, their pipelines, the analytic report
// `Relatorio` (A4 landscape), the synthetic `RelatorioSintetico` (A4
// portrait) and the export's layout document `ppLayout`, with every band event
// wired to CalculoComissao. No window is needed: the commission window and the
// headless host job both drive this class.
#include "vargo/commission/calculo_comissao.h"
#include "vargo/commission/statements.h"
#include "vargo/db/query.h"
#include "vargo/report/datasetpipeline.h"
#include "vargo/report/report.h"

#include <QImage>

#include <functional>

namespace vargo::commission {

/// Everything a run reads from the window.
struct ParametrosRelatorio {
    FiltrosComissao filtros;
    bool quebrarPaginaAgente = false; ///< new page per agent and per team
    // Texts of the page header, as the window's controls show them.
    QString textoDataInicial, textoDataFinal; ///< "dd/mm/yyyy"
    QString textoAgente = QStringLiteral("0");
    QString nomeAgente = QStringLiteral("<Todos>");
    QString textoEquipe = QStringLiteral("0");
    QString nomeEquipe = QStringLiteral("<Todas>");
};

class RelatorioComissoes {
public:
    RelatorioComissoes();
    ~RelatorioComissoes();
    RelatorioComissoes(const RelatorioComissoes&) = delete;
    RelatorioComissoes& operator=(const RelatorioComissoes&) = delete;

    db::Query Q_Relatorio;
    db::Query Q_SubRelatorio;
    CalculoComissao calculo; // running totals and Q_Resumo / Q_ResumoEquipeVenda

    report::DataSetPipeline PP_Relatorio;
    report::DataSetPipeline PP_RelatorioSintetico; ///< the same rows by team, agent and rate
    report::DataSetPipeline pp_SubRelatorio;
    report::DataSetPipeline ppResumo;
    report::DataSetPipeline ppResumoEquipeVenda;

    report::Report Relatorio;
    report::Report RelatorioSintetico;
    report::Report ppLayout;

    /// Read by every event of a run; set before the run.
    ParametrosRelatorio parametros;

    /// Loads the company logo for the page header (once per object and
    /// report). Defaults to RetornaLogotipoEmpresa; a failure leaves the image
    /// empty.
    std::function<QImage()> carregaLogotipo;

    /// Called after each printed main-data row of a run with the rows done
    /// and the rows there are (for a progress display); may be empty.
    std::function<void(int feitas, int total)> progresso;

    /// Binds and opens Q_Relatorio, then opens Q_SubRelatorio for the agent of
    /// its first row (0 when none). False when the main data has no row.
    /// Without `comResumo` the main data leaves out the agent-and-rate summary
    /// columns (NULL), which only the analytic report reads.
    bool abrirConsultas(bool comResumo = true);
    /// Before a run from the window: totals 0 and both summaries empty.
    void prepararExecucao();
    /// 0 → Relatorio, otherwise RelatorioSintetico.
    report::Report& relatorio(int opcaoImpressao);
    /// Reopens the deductions for `agente` with the run's filters.
    void reabrirAbatimentos(double agente);

    /// Page header texts as they print.
    QString textoPeriodo() const;
    QString textoAgenteCabecalho() const;
    QString textoEquipeCabecalho() const;
    QString textoAliquota() const;

private:
    struct Parts;
    void montaAnalitico();
    void montaSintetico();
    void montaLayout();
    void montaCabecalho(report::Report& r, const QString& titulo, int logoSlot);
    void montaRodape(report::Report& r);
    void cabecalhoAntesImprimir(report::Report& r, int logoSlot);
    // Bands of the analytic report.
    void montaCabecalhoEquipeAnalitico();
    void montaCabecalhoAgenteAnalitico();
    void montaDetalheAnalitico();
    void montaCabecalhoTituloAnalitico();
    void montaRodapeAgenteAnalitico();
    void montaAbatimentosAnalitico(report::Report& s);
    report::Band& montaResumo(report::Report& s, report::DataSetPipeline* pipe, const QString& titulo,
                              const QString& sufixo);
    void montaRodapeEquipeAnalitico();
    // Bands of the synthetic report.
    void montaCabecalhoEquipeSintetico();
    void montaCabecalhoAgenteSintetico();
    void montaDetalheSintetico();
    void montaRodapeTaxaSintetico();
    void montaRodapeAgenteSintetico();
    void montaAbatimentosSintetico(report::Report& s);
    void montaRodapeEquipeSintetico();

    std::unique_ptr<Parts> d;
    int m_logoTag[2] = {0, 0}; // header image tag per report: 1 once the logo was loaded
    int m_linhas = 0;
    int m_totalLinhas = 0;
    std::shared_ptr<report::TextMetrics> m_medida; // the analytic detail's text fitting
};

} // namespace vargo::commission
