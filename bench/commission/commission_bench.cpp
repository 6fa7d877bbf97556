// The commission report and export at demo scale 100 (about 100,000 settled
// sale lines over the whole demo period, all agents): the analytic report
// from the click to its last page, the same to a PDF file, and the text
// export of the busiest agent.
//
// The database is built once (generateDemo, scale 100) at the path in
// VARGO_COMMISSION_BENCH_DB, default /tmp/vargo-commission-bench-100.db, and
// reused by later runs.
#include "vargo/commission/exportacao_comissoes.h"
#include "vargo/commission/relatorio_comissoes.h"
#include "vargo/db/database.h"
#include "vargo/dbserver/dbserver.h"
#include "vargo/engine/engine.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace vargo::commission;

namespace {

struct Ambiente {
    std::unique_ptr<vargo::db::Connection> conn;
    std::unique_ptr<vargo::db::Database> db;
    FiltrosComissao filtros;
    double agenteMaisMovimentado = 0;
    QTemporaryDir dir;

    Ambiente()
    {
        QString path = qEnvironmentVariable("VARGO_COMMISSION_BENCH_DB");
        if (path.isEmpty())
            path = QStringLiteral("/tmp/vargo-commission-bench-100.db");
        vargo::engine::installEmbeddedEngine();
        if (!QFileInfo::exists(path)) {
            std::fprintf(stderr, "building the scale-100 demo database at %s ...\n", qPrintable(path));
            vargo::dbserver::generateDemo(path.toStdString(), 100, 20251,
                                          [](int percent) { std::fprintf(stderr, "\r  %d%%", percent); });
            std::fprintf(stderr, "\n");
        }
        vargo::db::Connection::Options o;
        o.path = path;
        o.userName = QStringLiteral("VARGO");
        conn = vargo::db::Session::defaultSession().openConnection(o);
        db = std::make_unique<vargo::db::Database>();
        db->setDatabaseName(vargo::db::kLibraryDatabase);
        db->setHandle(conn.get());
        const auto periodo = vargo::dbserver::demoPeriod();
        filtros.dataInicial = periodo.firstInvoice;
        filtros.dataFinal = periodo.lastSettlement;
        vargo::db::Query q;
        q.sql().setText(QStringLiteral("SELECT CODIGO_REPRESENTANTE FROM VARGO_VEN.VENDA_BRUTA"
                                       " GROUP BY CODIGO_REPRESENTANTE ORDER BY COUNT(*) DESC"));
        q.open();
        agenteMaisMovimentado = q.fieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).asFloat();
    }
};

Ambiente& ambiente()
{
    static Ambiente a;
    return a;
}

void analitico(benchmark::State& state, bool pdf)
{
    Ambiente& a = ambiente();
    int paginas = 0, linhas = 0;
    for (auto _ : state) {
        RelatorioComissoes rel;
        rel.carregaLogotipo = [] { return QImage(); };
        rel.parametros.filtros = a.filtros;
        rel.parametros.textoDataInicial = QStringLiteral("02/01/2025");
        rel.parametros.textoDataFinal = QStringLiteral("31/03/2026");
        rel.abrirConsultas();
        rel.prepararExecucao();
        if (pdf) {
            rel.Relatorio.printToPdf(a.dir.filePath(QStringLiteral("analitico.pdf")));
            paginas = rel.Relatorio.lastDocument()->pageCount();
        } else {
            paginas = rel.Relatorio.generate()->pageCount();
        }
        linhas = rel.Q_Relatorio.recordCount();
    }
    state.counters["pages"] = paginas;
    state.counters["rows"] = linhas;
}

void BM_AnaliticoAteUltimaPagina(benchmark::State& state)
{
    analitico(state, false);
}
BENCHMARK(BM_AnaliticoAteUltimaPagina)->Unit(benchmark::kSecond)->Iterations(1);

void BM_AnaliticoEmPdf(benchmark::State& state)
{
    analitico(state, true);
}
BENCHMARK(BM_AnaliticoEmPdf)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ExportacaoAgenteMaisMovimentado(benchmark::State& state)
{
    Ambiente& a = ambiente();
    FiltrosComissao f = a.filtros;
    f.agente = a.agenteMaisMovimentado;
    int registros = 0;
    for (auto _ : state) {
        ExportacaoComissoes exp;
        if (exp.CriarArquivo(20, a.dir.path() + u'/', QStringLiteral("agente.txt"), f)
            != ExportacaoComissoes::Resultado::Gerado)
            state.SkipWithError("export failed");
        registros = exp.registrosComissao() + exp.registrosAbatimento();
    }
    state.counters["agent"] = a.agenteMaisMovimentado;
    state.counters["records"] = registros;
}
BENCHMARK(BM_ExportacaoAgenteMaisMovimentado)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The report engine measures text with the installed fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
