// Demo generation time by scale, and the commission main statement on a
// scale-10 demo (the statement the commission window opens).

#include "vargo/commission/statements.h"
#include "vargo/dbserver/dbserver.h"
#include "vargo/oradialect/runtime.h"
#include "vargo/oradialect/translator.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string tempPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("vargo-db-bench-" + std::to_string(getpid()) + "-" + name)).string();
}

void BM_GenerateDemo(benchmark::State& state)
{
    const int scale = int(state.range(0));
    const std::string path = tempPath("gen.db");
    for (auto _ : state) {
        std::filesystem::remove(path);
        vargo::dbserver::generateDemo(path, scale, 42);
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT COUNT(*) FROM VARGO_VEN__VENDA_BRUTA V "
                       "JOIN VARGO_FIN__RELACIONAMENTO_TITULO_RECEBER RT ON RT.SEQUENCIAL_PEDIDO = V.SEQUENCIAL_PEDIDO "
                       "JOIN VARGO_FIN__TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = RT.SEQUENCIAL_TITULO_RECEBER "
                       "WHERE T.DATA_BAIXA IS NOT NULL AND V.OPERACAO_CATEGORIA_PEDIDO = 'V'",
                       -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW)
        state.counters["settled_sale_lines"] = double(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::filesystem::remove(path);
}
BENCHMARK(BM_GenerateDemo)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CommissionMainStatement(benchmark::State& state)
{
    const std::string path = tempPath("main.db");
    std::filesystem::remove(path);
    vargo::dbserver::generateDemo(path, 10, 42);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    vargo::ora::SessionState session{"VARGO", 0};
    vargo::ora::installRuntime(db, &session);
    vargo::dbserver::installServerRoutines(db, {});
    vargo::ora::Translator tr;
    tr.setRoutines(vargo::dbserver::routineNames());
    const std::string sql = tr.translate(vargo::commission::sqlRelatorio().join('\n').toStdString()).statements.back();
    const auto period = vargo::dbserver::demoPeriod();
    long rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
            std::string n = sqlite3_bind_parameter_name(st, i);
            double v = n == ":DATA_INI" ? period.firstInvoice
                : n == ":DATA_FIM"      ? period.lastSettlement
                : n == ":AGRUPAMENTO"   ? 1
                                        : 0;
            sqlite3_bind_double(st, i, v);
        }
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(st);
    }
    state.counters["rows"] = double(rows);
    sqlite3_close(db);
    std::filesystem::remove(path);
}
BENCHMARK(BM_CommissionMainStatement)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
