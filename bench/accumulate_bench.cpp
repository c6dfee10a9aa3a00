// The driver's checked accumulation: time per checked addition.
#include <benchmark/benchmark.h>

#include <coinfold/money/coinfold.h>
#include "bench/bench_support.h"

namespace {

using coinfold::money::dollars;

void BM_checked_additions(benchmark::State& state) {
  constexpr dollars three = dollars::from_count(3);
  for (auto _ : state) {
    dollars total = dollars::from_count(0);
    coinfold::money::accumulate(total, three, 100'000);
    if (total.count() != 300'000) state.SkipWithError("wrong total");
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * 100'000);
  state.counters["ns_per_addition"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 100'000,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_checked_additions);

}  // namespace

int main(int argc, char** argv) {
  return coinfold::bench::run_benchmarks(argc, argv);
}
