// Load-time cost of the web-service contracts. Goal: filling the registries
// with every interface, operation, parameter and type takes at most 20 ms.

#include <memory>

#include <benchmark/benchmark.h>

#include "vargo/soap/envelope.h"
#include "vargo/soap/registry.h"
#include "vargo/soap/wsdl.h"
#include "vargo/wscontracts/wscontracts.h"

using namespace vargo;

static void BM_RegisterWebServiceContracts(benchmark::State& state)
{
    for (auto _ : state) {
        auto registry = std::make_unique<soap::Registry>();
        wscontracts::RegisterWebServiceContracts(*registry);
        benchmark::DoNotOptimize(registry.get());
        state.PauseTiming(); // destroying the registry is unload time, not load time
        registry.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RegisterWebServiceContracts)->Unit(benchmark::kMillisecond);

static void BM_GenerateWsdlICargas(benchmark::State& state)
{
    soap::Registry registry;
    wscontracts::RegisterWebServiceContracts(registry);
    for (auto _ : state)
        benchmark::DoNotOptimize(soap::generateWsdl(QStringLiteral("ICargas"), registry).size());
}
BENCHMARK(BM_GenerateWsdlICargas)->Unit(benchmark::kMillisecond);
