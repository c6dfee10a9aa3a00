// multiply<dollars>(amount, rate<5>, half_even): the exact product rounded
// once, checked, beside the same computation written by hand on __int128
// counts and beside long double, interleaved in one loop over the same
// inputs. The by-hand counts must agree with the library's; the long double
// results are counted where they are not the exact ones.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <coinfold/money/dollars.h>
#include <coinfold/money/product.h>
#include <coinfold/money/rate.h>
#include "bench/bench_support.h"

namespace {

namespace money = coinfold::money;
using money::dollars;
using money::rate;
__extension__ typedef __int128 wide;

// amount * r / 10^5 rounded half to even, range-checked as dollars.
std::int32_t by_hand(std::int32_t amount, std::int64_t r, bool& failed) {
  const wide p = static_cast<wide>(amount) * r;
  wide q = p / 100000;
  const wide rest = p % 100000;
  const wide twice = (rest < 0 ? -rest : rest) * 2;
  if (twice > 100000 || (twice == 100000 && (q % 2) != 0)) q += p < 0 ? -1 : 1;
  if (q < dollars::first || q > dollars::last) failed = true;
  return static_cast<std::int32_t>(q);
}

void BM_multiply(benchmark::State& state) {
  constexpr std::size_t n = 4096;
  std::mt19937_64 random(25);
  std::vector<dollars> amounts;
  std::vector<rate<5>> rates;
  std::vector<std::int32_t> amount_counts;
  std::vector<std::int64_t> rate_counts;
  for (std::size_t i = 0; i < n; ++i) {
    // Prices up to 100 000.00 and rates up to 100 %, with ties at half a cent.
    const auto a = static_cast<std::int32_t>(random() % 10'000'001);
    const auto r = static_cast<std::int64_t>(i % 8 == 0 ? 50'000 : random() % 100'001);
    amounts.push_back(dollars::from_count(a));
    rates.push_back(rate<5>::from_count(r));
    amount_counts.push_back(a);
    rate_counts.push_back(r);
  }
  std::vector<std::int32_t> typed(n), hand(n), floating(n);
  bool failed = false;
  auto typed_pass = [&] {
    for (std::size_t i = 0; i < n; ++i)
      typed[i] = money::multiply<dollars>(amounts[i], rates[i], money::rounding::half_even).count();
    benchmark::DoNotOptimize(typed.data());
  };
  auto hand_pass = [&] {
    for (std::size_t i = 0; i < n; ++i) hand[i] = by_hand(amount_counts[i], rate_counts[i], failed);
    benchmark::DoNotOptimize(hand.data());
  };
  auto floating_pass = [&] {
    for (std::size_t i = 0; i < n; ++i) {
      const long double v = static_cast<long double>(amount_counts[i]) *
                            static_cast<long double>(rate_counts[i]) / 100000.0L;
      floating[i] = static_cast<std::int32_t>(std::llrint(v));
    }
    benchmark::DoNotOptimize(floating.data());
  };
  coinfold::bench::interleaved run(state,
                                   {coinfold::bench::make_contender("multiply", typed_pass),
                                    coinfold::bench::make_contender("by_hand", hand_pass),
                                    coinfold::bench::make_contender("long_double", floating_pass)},
                                   n);
  run.run();
  if (typed != hand || failed)
    state.SkipWithError("the library and the hand-written counts differ");
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < n; ++i) wrong += floating[i] != typed[i] ? 1 : 0;
  state.counters["long_double_wrong"] = static_cast<double>(wrong);
  state.counters["inputs"] = static_cast<double>(n);
  // Outside the timing: long double on cents64 amounts up to 10^15, where
  // the product passes its 64-bit significand.
  std::size_t wrong_large = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto a = static_cast<std::int64_t>(random() % 100'000'000'000'000'000);
    const auto r = rate_counts[i];
    const auto exact = money::multiply<money::cents64>(
        money::cents64::from_count(a), rate<5>::from_count(r), money::rounding::half_even);
    const long double v = static_cast<long double>(a) * static_cast<long double>(r) / 100000.0L;
    wrong_large += std::llrint(v) != exact.count() ? 1 : 0;
  }
  state.counters["long_double_wrong_large"] = static_cast<double>(wrong_large);
  coinfold::bench::expect_no_allocation(state, run, {0, 1, 2});
  run.report();
}
BENCHMARK(BM_multiply)->Name("multiply");

}  // namespace

int main(int argc, char** argv) {
  return coinfold::bench::run_benchmarks(argc, argv);
}
