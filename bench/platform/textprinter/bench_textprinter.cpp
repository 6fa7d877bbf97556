// Throughput of the text printer for a run of 1,000 one-page invoice mirrors
// (about sixty print requests each) in the host's geometry.
// Goals: plain text <= 1 s and PDF <= 3 s for the whole run, building included.
#include "vargo/textprinter/outputs.h"
#include "vargo/textprinter/rdprint.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vargo::textprinter;

namespace {

constexpr int kInvoices = 1000;

// Painted outputs need a QGuiApplication; the offscreen platform needs no display.
void ensureGuiApplication()
{
    static std::unique_ptr<QGuiApplication> app;
    if (!app && !QGuiApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "vargo_textprinter_bench";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
}

// One invoice page in the shape of the mirror layouts: company block, customer
// block, 20 item lines of 6 fields (condensed), totals and carrier boxes.
void printInvoice(TRDprint& rd, int number)
{
    rd.ImpF(6, 10, QStringLiteral("FRIGORIFICO EXEMPLO LTDA"), Expanded);
    rd.Imp(7, 10, QStringLiteral("RUA DAS INDUSTRIAS, 1234 - DISTRITO INDUSTRIAL"));
    rd.Imp(8, 10, QStringLiteral("CIDADE EXEMPLO - SP  CEP 13000-000"));
    rd.ImpF(6, 140, QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0')), Expanded);
    rd.ImpF(11, 10, QStringLiteral("VENDA DE PRODUCAO DO ESTABELECIMENTO"), Pitch12);
    rd.Imp(11, 62, QStringLiteral("5.101"));
    rd.Imp(15, 10, QStringLiteral("SUPERMERCADO CLIENTE EXEMPLO S/A"));
    rd.Imp(15, 110, QStringLiteral("12.345.678/0001-90"));
    rd.Imp(15, 150, QStringLiteral("01/12/2026"));
    rd.Imp(17, 10, QStringLiteral("AV. PRINCIPAL, 999"));
    rd.Imp(17, 90, QStringLiteral("CENTRO"));
    rd.Imp(17, 150, QStringLiteral("01/12/2026"));
    rd.Imp(19, 10, QStringLiteral("SAO PAULO"));
    rd.Imp(19, 80, QStringLiteral("(11) 5555-1234"));
    rd.Imp(19, 110, QStringLiteral("SP"));
    rd.Imp(19, 120, QStringLiteral("123.456.789.110"));
    for (int i = 0; i < 5; ++i) {
        const int line = 28 + i;
        rd.ImpF(line, 10, QStringLiteral("%1").arg(1000 + i), Pitch17);
        rd.ImpF(line, 18, QStringLiteral("CORTE BOVINO RESFRIADO TIPO %1 KG").arg(i), Pitch17);
        rd.Imp(line, 80, QStringLiteral("0201.30.00"));
        rd.Imp(line, 100, QStringLiteral("KG"));
        rd.Imp(line, 110, QStringLiteral("   125,500"));
        rd.Imp(line, 125, QStringLiteral("     23,90"));
        rd.Imp(line, 140, QStringLiteral("  2.999,45"));
    }
    rd.Imp(45, 10, QStringLiteral("    20.996,15"));
    rd.Imp(45, 40, QStringLiteral("     2.519,54"));
    rd.Imp(45, 120, QStringLiteral("         0,00"));
    rd.Imp(45, 150, QStringLiteral("    20.996,15"));
    rd.Imp(47, 10, QStringLiteral("         0,00"));
    rd.Imp(47, 150, QStringLiteral("    20.996,15"));
    rd.Imp(50, 10, QStringLiteral("TRANSPORTADORA EXEMPLO LTDA"));
    rd.Imp(50, 100, QStringLiteral("1"));
    rd.Imp(50, 110, QStringLiteral("ABC-1234"));
    rd.Imp(52, 10, QStringLiteral("RODOVIA EXEMPLO KM 10"));
    rd.Imp(52, 110, QStringLiteral("12.345.678/0001-90"));
    rd.Imp(55, 10, QStringLiteral("PEDIDO 123456 ROMANEIO 98765"));
    rd.Imp(56, 10, QStringLiteral("VENCIMENTO 15/12/2026 30/12/2026"));
}

void runJob(TRDprint& rd)
{
    rd.Abrir();
    for (int i = 0; i < kInvoices; ++i) {
        if (i > 0)
            rd.Novapagina();
        printInvoice(rd, i + 1);
    }
    rd.Fechar();
}

void BM_BuildJob(benchmark::State& state)
{
    TRDprint rd;
    for (auto _ : state) {
        rd.Abrir();
        for (int i = 0; i < kInvoices; ++i) {
            if (i > 0)
                rd.Novapagina();
            printInvoice(rd, i + 1);
        }
        benchmark::DoNotOptimize(rd.trabalho()->requestCount());
    }
    state.counters["requests"] = static_cast<double>(rd.trabalho()->requestCount());
    state.counters["job_bytes"] = static_cast<double>(rd.trabalho()->memoryUsage());
}
BENCHMARK(BM_BuildJob)->Unit(benchmark::kMillisecond);

void runToFile(benchmark::State& state, TRDprint::Saida saida, const char* name)
{
    QTemporaryDir dir;
    TRDprint rd;
    rd.setSaida(saida, dir.filePath(QString::fromLatin1(name)));
    for (auto _ : state)
        runJob(rd);
    state.counters["pages"] = kInvoices;
}

void BM_PlainText(benchmark::State& state)
{
    runToFile(state, TRDprint::Saida::ArquivoTexto, "mirrors.txt");
}
BENCHMARK(BM_PlainText)->Unit(benchmark::kMillisecond);

void BM_EscP(benchmark::State& state)
{
    runToFile(state, TRDprint::Saida::ArquivoEscP, "mirrors.prn");
}
BENCHMARK(BM_EscP)->Unit(benchmark::kMillisecond);

void BM_Pdf(benchmark::State& state)
{
    ensureGuiApplication();
    runToFile(state, TRDprint::Saida::ArquivoPdf, "mirrors.pdf");
}
BENCHMARK(BM_Pdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
