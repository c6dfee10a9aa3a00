// gets_dec and scan_decimal at scale 2 over money texts, interleaved in one loop with fast_float,
// from_chars and strtold on the same texts and with the extended steps that other literals take;
// then how the cost grows with the length of a literal.
#include <benchmark/benchmark.h>
#include <fast_float/fast_float.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <coinfold/conversions/internal/val_dec.h>
#include <coinfold/conversions/internal/val_real.h>
#include <coinfold/decimal/decimal_aux.h>
#include <coinfold/money/chars.h>
#include <coinfold/money/dollars.h>
#include "bench/bench_support.h"
#include "tests/support/allocation_count.h"

namespace {

using coinfold::decimal::scan_decimal;
namespace cb = coinfold::bench;

// Amounts with 1 to 5 digits before the point and 2 after ("1234.56"), each followed by a NUL
// for strtold.
struct money_texts {
  std::string bytes;
  std::vector<std::string_view> texts;
  std::int64_t cents = 0;  // the sum of all amounts
};

const money_texts& texts() {
  static const money_texts t = [] {
    constexpr int count = 4096;
    constexpr std::int64_t power[] = {1, 10, 100, 1000, 10000, 100000};
    std::mt19937_64 rng(20240601);
    std::vector<std::size_t> starts;
    money_texts m;
    for (int i = 0; i < count; ++i) {
      const int digits = std::uniform_int_distribution<int>(1, 5)(rng);
      const std::int64_t lo = digits == 1 ? 0 : power[digits - 1];
      const std::int64_t whole =
          std::uniform_int_distribution<std::int64_t>(lo, power[digits] - 1)(rng);
      const int places = std::uniform_int_distribution<int>(0, 99)(rng);
      char text[32];
      const int n =
          std::snprintf(text, sizeof text, "%lld.%02d", static_cast<long long>(whole), places);
      starts.push_back(m.bytes.size());
      m.bytes.append(text, static_cast<std::size_t>(n));
      m.bytes.push_back('\0');
      m.cents += whole * 100 + places;
    }
    for (std::size_t s : starts) m.texts.emplace_back(m.bytes.c_str() + s);
    return m;
  }();
  return t;
}

// What each pass read, summed; checked once against the exact sum.
std::int64_t own_sum;
long double peer_sum;

void scan_decimal_pass() {
  std::int64_t sum = 0;
  for (std::string_view s : texts().texts) {
    int p = 0;
    sum += scan_decimal(s, p, static_cast<int>(s.size()) - 1, 2);
  }
  benchmark::DoNotOptimize(own_sum = sum);
}

// The public string input over the same texts.
void gets_dec_pass() {
  std::int64_t sum = 0;
  for (std::string_view s : texts().texts) {
    int last = 0;
    sum += coinfold::decimal::gets_dec(s, last, 2);
  }
  benchmark::DoNotOptimize(own_sum = sum);
}

// The strict money from_chars of the money type over the same texts.
void money_from_chars_pass() {
  std::int64_t sum = 0;
  for (std::string_view s : texts().texts) {
    coinfold::money::dollars d;
    coinfold::money::from_chars(s.data(), s.data() + s.size(), d);
    sum += d.count();
  }
  benchmark::DoNotOptimize(own_sum = sum);
}

// The extended steps that scan_decimal takes for other literals.
void scan_real_pass() {
  std::int64_t sum = 0;
  for (std::string_view s : texts().texts) {
    int p = 0;
    const auto v = coinfold::decimal::scan_real(s, p, static_cast<int>(s.size()) - 1);
    sum += static_cast<std::int64_t>(coinfold::decimal::scaled_value(v, 2));
  }
  benchmark::DoNotOptimize(own_sum = sum);
}

void fast_float_pass() {
  double sum = 0;
  for (std::string_view s : texts().texts) {
    double v;
    fast_float::from_chars(s.data(), s.data() + s.size(), v);
    sum += v;
  }
  benchmark::DoNotOptimize(peer_sum = sum);
}

void from_chars_pass() {
  double sum = 0;
  for (std::string_view s : texts().texts) {
    double v;
    std::from_chars(s.data(), s.data() + s.size(), v);
    sum += v;
  }
  benchmark::DoNotOptimize(peer_sum = sum);
}

void strtold_pass() {
  long double sum = 0;
  for (std::string_view s : texts().texts) sum += std::strtold(s.data(), nullptr);
  benchmark::DoNotOptimize(peer_sum = sum);
}

// Each contender reads the right values: the exact sum for the scans, the sum to within
// rounding for the floating peers.
bool all_read_right() {
  const std::int64_t cents = texts().cents;
  const long double expected = static_cast<long double>(cents) / 100;
  bool right = true;
  for (auto pass : {gets_dec_pass, scan_decimal_pass, scan_real_pass, money_from_chars_pass}) {
    pass();
    right = right && own_sum == cents;
  }
  for (auto pass : {fast_float_pass, from_chars_pass, strtold_pass}) {
    pass();
    right = right && std::fabs(peer_sum - expected) <= expected * 1e-9L;
  }
  return right;
}

void bm_money_texts(benchmark::State& state) {
  if (!all_read_right()) {
    state.SkipWithError("a contender read wrong values");
    return;
  }
  cb::interleaved run(state,
                      {{"gets_dec", [](void*) { gets_dec_pass(); }, nullptr},
                       {"scan_decimal", [](void*) { scan_decimal_pass(); }, nullptr},
                       {"fast_float", [](void*) { fast_float_pass(); }, nullptr},
                       {"from_chars", [](void*) { from_chars_pass(); }, nullptr},
                       {"strtold", [](void*) { strtold_pass(); }, nullptr},
                       {"extended_steps", [](void*) { scan_real_pass(); }, nullptr},
                       {"money_from_chars", [](void*) { money_from_chars_pass(); }, nullptr}},
                      static_cast<double>(texts().texts.size()));
  run.run();
  run.report();
  cb::expect_no_allocation(state, run, {0, 1, 5, 6});
}
BENCHMARK(bm_money_texts)->Name("money_texts");

// A literal of n characters, leading zeros and then "1.25": its value fits at any length, and
// the scan visits every digit, so the time grows linearly with n. (Many digits after the point
// are no such literal: their whole value is gathered before the scale applies.)
void bm_scan_length(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::string text(n - 4, '0');
  text += "1.25";
  const long before = coinfold::testing::allocation_count();
  std::int32_t v = 0;
  for (auto _ : state) {
    int p = 0;
    v = scan_decimal(text, p, static_cast<int>(text.size()) - 1, 2);
    benchmark::DoNotOptimize(v);
  }
  if (coinfold::testing::allocation_count() != before) state.SkipWithError("the scan allocates");
  if (v != 125) state.SkipWithError("wrong value");
  state.counters["ns_per_char"] = benchmark::Counter(
      static_cast<double>(n) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(bm_scan_length)->Name("scan_length")->RangeMultiplier(10)->Range(10, 1'000'000);

}  // namespace

int main(int argc, char** argv) {
  texts();
  return cb::run_benchmarks(argc, argv);
}
