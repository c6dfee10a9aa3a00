// set_image_decimal for the money program's field (Fore 10, Aft 4, Exp 0, Scale 2) against
// std::to_chars of the same int32 and snprintf("%15.4f") of the same amount as a double.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <vector>

#include <coinfold/decimal/img_dec.h>
#include "tests/support/allocation_count.h"

namespace {

using coinfold::decimal::set_image_decimal;

constexpr int field = 15;  // Fore 10, the point and Aft 4: every amount below fits

// Hundredths 0 .. 10 000 000, one in eight negated.
const std::vector<std::int32_t>& amounts() {
  static const std::vector<std::int32_t> a = [] {
    std::mt19937 rng(1729);
    std::uniform_int_distribution<std::int32_t> d(0, 10'000'000);
    std::vector<std::int32_t> v(4096);
    for (std::int32_t& x : v) {
      x = d(rng);
      if (rng() % 8 == 0) x = -x;
    }
    return v;
  }();
  return a;
}

// Every image equals the one printf makes of the same amount, and none allocates.
bool check() {
  char mine[64];
  char theirs[64];
  const long before = coinfold::testing::allocation_count();
  bool same = true;
  for (std::int32_t v : amounts()) {
    int p = 0;
    set_image_decimal(v, mine, p, 2, 10, 4, 0);
    std::snprintf(theirs, sizeof theirs, "%15.4f", v / 100.0);
    if (p != field || std::memcmp(mine, theirs, field) != 0) {
      std::fprintf(stderr, "%d: \"%.*s\" but printf gives \"%s\"\n", v, p, mine, theirs);
      same = false;
    }
  }
  if (long n = coinfold::testing::allocation_count() - before; n != 0) {
    std::fprintf(stderr, "set_image_decimal allocated %ld times\n", n);
    same = false;
  }
  return same;
}

double image_pass(char* out) {
  auto t0 = std::chrono::steady_clock::now();
  for (std::int32_t v : amounts()) {
    int p = 0;
    set_image_decimal(v, out, p, 2, 10, 4, 0);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double to_chars_pass(char* out) {
  auto t0 = std::chrono::steady_clock::now();
  for (std::int32_t v : amounts()) {
    std::to_chars(out, out + 64, v);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double snprintf_pass(char* out) {
  auto t0 = std::chrono::steady_clock::now();
  for (std::int32_t v : amounts()) {
    std::snprintf(out, 64, "%15.4f", v / 100.0);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

template <double (*pass)(char*)>
void bm_pass(benchmark::State& state) {
  if (!check()) {
    state.SkipWithError("set_image_decimal disagrees with printf or allocates");
    return;
  }
  char out[64];
  for (auto _ : state) pass(out);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * amounts().size()));
}

struct timing {
  double fastest = 1e30;
  double total = 0;
  void add(double t) {
    fastest = std::min(fastest, t);
    total += t;
  }
};

// The three passes interleaved, so that the ratios compare like with like. The fastest pass
// of each is the one least disturbed by the rest of the machine; the means are shown too.
void bm_ratios(benchmark::State& state) {
  if (!check()) {
    state.SkipWithError("set_image_decimal disagrees with printf or allocates");
    return;
  }
  char out[64];
  timing image;
  timing chars;
  timing print;
  for (auto _ : state) {
    image.add(image_pass(out));
    chars.add(to_chars_pass(out));
    print.add(snprintf_pass(out));
  }
  double n = static_cast<double>(amounts().size());
  state.counters["image_ns"] = image.fastest / n * 1e9;
  state.counters["to_chars_ns"] = chars.fastest / n * 1e9;
  state.counters["snprintf_ns"] = print.fastest / n * 1e9;
  state.counters["image_per_to_chars"] = image.fastest / chars.fastest;
  state.counters["image_per_snprintf"] = image.fastest / print.fastest;
  state.counters["image_per_to_chars_mean"] = image.total / chars.total;
  state.counters["image_per_snprintf_mean"] = image.total / print.total;
}

BENCHMARK(bm_pass<image_pass>)->Name("set_image_decimal");
BENCHMARK(bm_pass<to_chars_pass>)->Name("to_chars");
BENCHMARK(bm_pass<snprintf_pass>)->Name("snprintf_15_4f");
BENCHMARK(bm_ratios)->Name("ratios");

}  // namespace

BENCHMARK_MAIN();
