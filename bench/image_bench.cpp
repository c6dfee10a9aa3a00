// set_image_decimal for the money program's field (Fore 10, Aft 4, Exp 0, Scale 2) against
// std::to_chars and {fmt}'s compiled formatting of the same int32 and snprintf("%15.4f") of
// the same amount as a double, interleaved in one loop; and a general layout beside it.
#include <benchmark/benchmark.h>
#include <fmt/compile.h>
#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <coinfold/conversions/img_dec.h>
#include "bench/bench_support.h"
#include "tests/support/allocation_count.h"

namespace {

using coinfold::decimal::set_image_decimal;
namespace cb = coinfold::bench;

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

// Every image equals the one printf makes of the same amount.
bool same_as_printf() {
  char mine[64];
  char theirs[64];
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
  return same;
}

char out[64];

void image_pass() {
  for (std::int32_t v : amounts()) {
    int p = 0;
    set_image_decimal(v, out, p, 2, 10, 4, 0);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}

void to_chars_pass() {
  for (std::int32_t v : amounts()) {
    std::to_chars(out, out + 64, v);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}

void fmt_pass() {
  for (std::int32_t v : amounts()) {
    fmt::format_to(out, FMT_COMPILE("{}"), v);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}

void snprintf_pass() {
  for (std::int32_t v : amounts()) {
    std::snprintf(out, 64, "%15.4f", v / 100.0);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}

// Two layouts off the money field: Fore 3, Aft 1 (the hundredths rounded away, the integer part
// wider than Fore) and the exponent form, which goes through the layout step.
void general_pass() {
  for (std::int32_t v : amounts()) {
    int p = 0;
    set_image_decimal(v, out, p, 2, 3, 1, 0);
    set_image_decimal(v, out + 20, p, 2, 2, 3, 2);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}

// The contenders in one loop, alternating; the allocation count covers exactly that loop.
void bm_money_field(benchmark::State& state) {
  if (!same_as_printf()) {
    state.SkipWithError("set_image_decimal disagrees with printf");
    return;
  }
  cb::interleaved run(state,
                      {{"image", [](void*) { image_pass(); }, nullptr},
                       {"to_chars", [](void*) { to_chars_pass(); }, nullptr},
                       {"fmt_compile", [](void*) { fmt_pass(); }, nullptr},
                       {"snprintf", [](void*) { snprintf_pass(); }, nullptr}},
                      static_cast<double>(amounts().size()));
  const long before = coinfold::testing::allocation_count();
  run.run();
  const long allocated = coinfold::testing::allocation_count() - before;
  run.report();
  if (allocated != 0) {
    std::fprintf(stderr, "the measured loop allocated %ld times\n", allocated);
    state.SkipWithError("the measured loop allocates");
  }
}
BENCHMARK(bm_money_field)->Name("money_field");

// The other layouts against to_chars: what a layout off the money field costs.
void bm_general_layout(benchmark::State& state) {
  cb::interleaved run(state,
                      {{"general", [](void*) { general_pass(); }, nullptr},
                       {"to_chars", [](void*) { to_chars_pass(); }, nullptr}},
                      static_cast<double>(amounts().size()));
  run.run();
  run.report();
}
BENCHMARK(bm_general_layout)->Name("general_layout");

}  // namespace

int main(int argc, char** argv) {
  amounts();  // built before any allocation is counted
  return cb::run_benchmarks(argc, argv);
}
