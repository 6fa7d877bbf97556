// Throughput of the float patterns the mirrors and reports print with.
#include "vargo/format/datetime.h"
#include "vargo/format/numbers.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const vargo::FormatSettings kBr = vargo::FormatSettings::brazilian();

// A spread of amounts: zero, cents, thousands, negatives, halves.
std::vector<double> sampleValues()
{
    std::vector<double> v;
    for (int i = 0; i < 1024; ++i)
        v.push_back((i % 7 == 0 ? -1.0 : 1.0) * (i * 1234.567 + (i % 3) * 0.005));
    v[0] = 0;
    return v;
}

void formatPattern(benchmark::State& state, const char* pattern)
{
    const QString p = QString::fromLatin1(pattern);
    const std::vector<double> values = sampleValues();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vargo::FormatFloat(p, values[i], kBr));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(formatPattern, amount, "###,###,##0.00");
BENCHMARK_CAPTURE(formatPattern, code, "000000");
BENCHMARK_CAPTURE(formatPattern, signed_sections, "#,0.00;-#,0.00");
BENCHMARK_CAPTURE(formatPattern, credit_debit, "#,0.00 \"C\";#,0.00 \"D\"");
BENCHMARK_CAPTURE(formatPattern, rate, "##0.00%");
BENCHMARK_CAPTURE(formatPattern, scientific, "0.00E+00");

void floatToStr(benchmark::State& state)
{
    const std::vector<double> values = sampleValues();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vargo::FloatToStr(values[i], kBr));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(floatToStr);

void strToFloat(benchmark::State& state)
{
    std::vector<QString> texts;
    for (double v : sampleValues())
        texts.push_back(vargo::FloatToStr(v, kBr));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vargo::StrToFloat(texts[i], kBr));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(strToFloat);

void dateTimeToStr(benchmark::State& state)
{
    double day = 45351.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vargo::DateTimeToStr(day, kBr));
        day += 0.37;
        if (day > 50000)
            day = 45351.5;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(dateTimeToStr);

} // namespace
