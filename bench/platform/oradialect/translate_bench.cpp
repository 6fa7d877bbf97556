// Translation cost of the library's largest statement (the commission
// deductions), cold (a new translator each time) and from the cache.
#include "vargo/oradialect/translator.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

const std::string& deductions()
{
    static const std::string sql = readFile(std::string(VARGO_ORADIALECT_DATA_DIR) + "/deductions_full.sql");
    return sql;
}

void BM_TranslateDeductionsCold(benchmark::State& state)
{
    const std::string& sql = deductions();
    if (sql.empty()) {
        state.SkipWithError("deductions_full.sql not found");
        return;
    }
    for (auto _ : state) {
        vargo::ora::Translator t;
        benchmark::DoNotOptimize(t.translate(sql).statements.front().size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sql.size()));
}
BENCHMARK(BM_TranslateDeductionsCold)->Unit(benchmark::kMicrosecond);

void BM_TranslateDeductionsCached(benchmark::State& state)
{
    const std::string& sql = deductions();
    if (sql.empty()) {
        state.SkipWithError("deductions_full.sql not found");
        return;
    }
    vargo::ora::Translator t;
    t.translate(sql);
    for (auto _ : state)
        benchmark::DoNotOptimize(t.translate(sql).statements.size());
}
BENCHMARK(BM_TranslateDeductionsCached)->Unit(benchmark::kMicrosecond);

} // namespace
