// The extended steps of scan_decimal in the software extended format beside the x87, over
// money texts and over literals with exponents and long fractions. Both passes run in turn in
// every round; the report gives the median of the per-round ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <coinfold/conversions/internal/soft_extended.h>
#include <coinfold/conversions/internal/val_real.h>
#include "bench/bench_support.h"

namespace {

using coinfold::decimal::soft_extended;

struct text_set {
  std::vector<std::string> texts;
};

// Amounts with 1 to 5 digits before the point and 2 after ("1234.56").
const text_set& money_texts() {
  static const text_set t = [] {
    text_set m;
    std::mt19937_64 rng(20240601);
    for (int i = 0; i < 4096; ++i) {
      const int digits = std::uniform_int_distribution<int>(1, 5)(rng);
      std::string s;
      for (int d = 0; d < digits; ++d) s += static_cast<char>('0' + rng() % 10);
      s += '.';
      s += static_cast<char>('0' + rng() % 10);
      s += static_cast<char>('0' + rng() % 10);
      m.texts.push_back(s);
    }
    return m;
  }();
  return t;
}

// Longer fractions with exponents ("123456.789012E-3"), which divide and multiply by powers.
const text_set& exponent_texts() {
  static const text_set t = [] {
    text_set m;
    std::mt19937_64 rng(7);
    for (int i = 0; i < 4096; ++i) {
      std::string s = std::to_string(rng() % 1000000) + '.' + std::to_string(rng() % 1000000);
      s += 'E' + std::to_string(static_cast<int>(rng() % 61) - 30);
      m.texts.push_back(s);
    }
    return m;
  }();
  return t;
}

template <class F>
std::int64_t pass(const text_set& set) {
  std::int64_t sum = 0;
  for (const std::string& s : set.texts) {
    int p = 0;
    const F v = coinfold::decimal::scan_real<F>(s, p, static_cast<int>(s.size()) - 1);
    sum += static_cast<std::int64_t>(coinfold::decimal::scaled_value(v, 2));
  }
  return sum;
}

struct timing {
  double seconds;
  std::int64_t sum;
};

template <class F>
timing timed(const text_set& set) {
  const auto t0 = std::chrono::steady_clock::now();
  const std::int64_t sum = pass<F>(set);
  const auto t1 = std::chrono::steady_clock::now();
  return {std::chrono::duration<double>(t1 - t0).count(), sum};
}

// Rounds of both passes, in alternating order; counters: ns per text of each (medians) and the
// median of the per-round ratios software / hardware.
void interleaved(benchmark::State& state, const text_set& set) {
  std::vector<double> ratios;
  std::vector<double> hard_times;
  std::vector<double> soft_times;
  bool hard_first = true;
  for (auto _ : state) {
    // The two in turn, each round starting with the other one.
    timing h{}, s{};
    if (hard_first) {
      h = timed<long double>(set);
      s = timed<soft_extended>(set);
    } else {
      s = timed<soft_extended>(set);
      h = timed<long double>(set);
    }
    hard_first = !hard_first;
    if (h.sum != s.sum) {
      state.SkipWithError("the two arithmetics disagree");
      return;
    }
    hard_times.push_back(h.seconds);
    soft_times.push_back(s.seconds);
    ratios.push_back(s.seconds / h.seconds);
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double n = static_cast<double>(set.texts.size());
  state.counters["hardware_ns"] = median(hard_times) / n * 1e9;
  state.counters["software_ns"] = median(soft_times) / n * 1e9;
  state.counters["soft_per_hard"] = median(ratios);
}

void money(benchmark::State& state) {
  interleaved(state, money_texts());
}
void exponents(benchmark::State& state) {
  interleaved(state, exponent_texts());
}

BENCHMARK(money)->Name("extended_steps_money_texts")->MinTime(1.0);
BENCHMARK(exponents)->Name("extended_steps_exponent_texts")->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  return coinfold::bench::run_benchmarks(argc, argv);
}
