// The driver's checked accumulation: time per checked addition. And sums of
// pairs of amounts beside the plain integer sums of their counts: dollars,
// whose range rules overflow out and whose sum has no test, and cents64,
// whose sum is tested for overflow.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include <program/coinfold.h>
#include "bench/bench_support.h"

namespace {

using coinfold::money::cents64;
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

// Amount takes a count of a fixed seed's values within its range; each
// contender sums the pairs into its own counts, and the counts must agree.
template <class Amount, class Count>
void pair_sums(benchmark::State& state, Count top) {
  constexpr std::size_t n = 4096;
  std::mt19937_64 random(42);
  std::vector<Amount> a, b;
  std::vector<Count> ca, cb;
  for (std::size_t i = 0; i < n; ++i) {
    ca.push_back(static_cast<Count>(random() % static_cast<std::uint64_t>(top / 2)));
    cb.push_back(static_cast<Count>(random() % static_cast<std::uint64_t>(top / 2)));
    a.push_back(Amount::from_count(ca.back()));
    b.push_back(Amount::from_count(cb.back()));
  }
  std::vector<Count> typed(n), plain(n);
  auto typed_pass = [&] {
    for (std::size_t i = 0; i < n; ++i) typed[i] = (a[i] + b[i]).count();
    benchmark::DoNotOptimize(typed.data());
  };
  auto plain_pass = [&] {
    for (std::size_t i = 0; i < n; ++i) plain[i] = static_cast<Count>(ca[i] + cb[i]);
    benchmark::DoNotOptimize(plain.data());
  };
  coinfold::bench::interleaved run(state,
                                   {coinfold::bench::make_contender("typed", typed_pass),
                                    coinfold::bench::make_contender("plain", plain_pass)},
                                   n);
  run.run();
  if (typed != plain) state.SkipWithError("the sums differ");
  run.report();
}

void BM_dollars_pair_sums(benchmark::State& state) {
  pair_sums<dollars, std::int32_t>(state, dollars::last);
}
BENCHMARK(BM_dollars_pair_sums);

void BM_cents64_pair_sums(benchmark::State& state) {
  pair_sums<cents64, std::int64_t>(state, cents64::last);
}
BENCHMARK(BM_cents64_pair_sums);

}  // namespace

int main(int argc, char** argv) {
  return coinfold::bench::run_benchmarks(argc, argv);
}
