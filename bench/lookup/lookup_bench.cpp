// Search dialog over a 100,000-row result: from Open to the first screen
// painted, and a search with its repaint.
#include "engine_db.h"

#include "vargo/lookup/C_PesquisaGlobal5.h"

#include "vargo/forms/speed_button.h"
#include "vargo/lookup/query_model.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

using vargo::lookup::TF_PesquisaGlobal5;

namespace {

constexpr int kLinhas = 100000;
const QString kSql = QStringLiteral("SELECT CODIGO, NOME, CIDADE FROM VARGO.GRANDE");

QApplication& app()
{
    static int argc = 1;
    static char nome[] = "lookup_bench";
    static char* argv[] = {nome, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication a(argc, argv);
    return a;
}

EngineDb& banco()
{
    static std::unique_ptr<EngineDb> db = [] {
        auto d = std::make_unique<EngineDb>();
        d->connection().execNative(
            QStringLiteral("CREATE TABLE VARGO__GRANDE (CODIGO INTEGER PRIMARY KEY, NOME VARCHAR2(60), CIDADE VARCHAR2(40));"
                           "WITH RECURSIVE S(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM S WHERE N < %1)"
                           " INSERT INTO VARGO__GRANDE SELECT N, 'CLIENTE ' || N || ' LTDA', 'CIDADE ' || (N % 500) FROM S;")
                .arg(kLinhas));
        return d;
    }();
    return *db;
}

// Open until the dialog has painted its first screen (then Cancel).
void BM_OpenFirstScreen(benchmark::State& state)
{
    app();
    banco();
    TF_PesquisaGlobal5 d;
    d.resize(800, 600);
    int linhas = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        qint64 ns = 0;
        QTimer::singleShot(0, &d, [&] {
            d.repaint();
            ns = t.nsecsElapsed();
            linhas = d.modelo()->rowCount();
            d.reject();
        });
        t.start();
        d.Open(kSql, 1, 2, 3, pgWordSearch, QString());
        state.SetIterationTime(static_cast<double>(ns) / 1e9);
    }
    state.counters["rows_read"] = linhas;
}
BENCHMARK(BM_OpenFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond);

// A search in the open dialog, with the repaint of the grid. "many": most
// rows match (the first screen fills at once); "few": 200 rows match, spread
// over the table (a scan of all of it); "none": nothing matches.
void BM_Search(benchmark::State& state)
{
    app();
    banco();
    TF_PesquisaGlobal5 d;
    d.resize(800, 600);
    static const char* textos[] = {"CLIENTE", "CIDADE 7", "NINGUEM"};
    const QString texto = QString::fromLatin1(textos[state.range(0)]);
    QTimer::singleShot(0, &d, [&] {
        d.ComboBox1->setCurrentText(state.range(0) == 1 ? QStringLiteral("CIDADE") : QStringLiteral("NOME"));
        d.ComboBox2->setCurrentText(state.range(0) == 1 ? QStringLiteral("=") : QStringLiteral("Contendo"));
        d.Word_Search->setText(texto);
        for (auto _ : state) {
            d.B_Localiza->Click();
            d.repaint();
        }
        state.counters["rows_read"] = d.modelo()->rowCount();
        d.reject();
    });
    d.Open(kSql, 1, 2, 3, pgWordSearch, QString());
}
BENCHMARK(BM_Search)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
