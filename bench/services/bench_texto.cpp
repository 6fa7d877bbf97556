// The text routines are meant for short values but must stay linear on long
// texts: each benchmark runs over growing sizes and reports the fitted order.
#include "vargo/services/texto.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vargo::services;

QString mixedText(qsizetype n)
{
    const QString unit = u"  Ação São João \"x\"\r\n"_qs;
    QString s;
    s.reserve(n + unit.size());
    while (s.size() < n)
        s += unit;
    return s.left(n);
}

void trims(benchmark::State& state)
{
    const QString blanks(state.range(0) / 2, u' ');
    const QString text = blanks + u"x"_qs + blanks;
    for (auto _ : state)
        benchmark::DoNotOptimize(TiraEspacos(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(trims)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity();

void pads(benchmark::State& state)
{
    const QString text = u" 1.234,50 "_qs;
    for (auto _ : state)
        benchmark::DoNotOptimize(PreencheEsquerda(text, static_cast<int>(state.range(0))));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(pads)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity();

void removeAcentos(benchmark::State& state)
{
    const QString text = mixedText(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(RemoveAcentos(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(removeAcentos)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity();

void substituiTexto(benchmark::State& state)
{
    const QString text = mixedText(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(SubstituiTexto(text, u"\n"_qs, QString()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(substituiTexto)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity();

void juntaLinhas(benchmark::State& state)
{
    const QString text = mixedText(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(JuntaLinhas(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(juntaLinhas)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity();

// The short values the mirrors print, the everyday case.
void shortField(benchmark::State& state)
{
    const QString value = u" Frigorífico São João Ltda "_qs;
    for (auto _ : state)
        benchmark::DoNotOptimize(PreencheDireita(RemoveAcentos(value), 40));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(shortField);

} // namespace
