// Decimal field input against C and C++ peers, in interleaved rounds (each
// round in another order) so that a ratio does not drift with the machine's
// load: get_dec in free format over a file of a million money amounts, one a
// line, beside fscanf("%Lf"), getline + strtold and getline +
// fast_float::from_chars over the same file; gets_dec beside scan_decimal on
// short money texts. Each pass checks what it read; the counters give each
// reader's median time per amount (<reader>_ns), the median of the per-round
// ratios (library time / peer time, get_dec_per_<peer>; peer time / library
// time, <peer>_over_get_dec; library time / scan time for the string form)
// and the allocations of the field input.
#include <benchmark/benchmark.h>
#include <fast_float/fast_float.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <coinfold/conversions/internal/val_dec.h>
#include <coinfold/decimal/decimal_aux.h>
#include <coinfold/text_io/text_io.h>
#include "bench/bench_support.h"
#include "tests/support/allocation_count.h"

namespace {

namespace tio = coinfold::text_io;
using clock_type = std::chrono::steady_clock;

// Every reader loops exactly this many times, and file() writes exactly this many lines, so the
// loops need no end-of-file test of their own.
constexpr int amount_count = 1'000'000;
// An odd count leaves the median as one measured value, the fourth of the seven once sorted, with
// nothing to average.
constexpr int rounds = 7;

struct amounts_file {
  std::string path;
  std::int64_t cents = 0;
};

// Amounts with 1 to 5 digits before the point and 2 after ("1234.56").
std::string money_text(std::mt19937_64& rng, std::int64_t& cents) {
  // Indexed by digit count: 4 digits draw from power[3] = 1000 to power[4] - 1 = 9999. One digit
  // starts at 0 instead of 1, so amounts such as "0.05" occur too.
  constexpr std::int64_t power[] = {1, 10, 100, 1000, 10000, 100000};
  const int digits = std::uniform_int_distribution<int>(1, 5)(rng);
  const std::int64_t lo = digits == 1 ? 0 : power[digits - 1];
  const std::int64_t whole =
      std::uniform_int_distribution<std::int64_t>(lo, power[digits] - 1)(rng);
  const int places = std::uniform_int_distribution<int>(0, 99)(rng);
  // The longest text is "99999.99", 8 characters and the terminator.
  char text[32];
  const int n =
      std::snprintf(text, sizeof text, "%lld.%02d", static_cast<long long>(whole), places);
  // Adds to the caller's total and does not reset it: "1234.56" adds 123456. The integer total is
  // the exact value the readers are checked against.
  cents += whole * 100 + places;
  return std::string(text, static_cast<std::size_t>(n));
}

// Writes the file on the first call and hands back the same path and total afterwards. Each pass
// names its path through file() before starting its clock, so the writing is never timed.
const amounts_file& file() {
  static const amounts_file f = [] {
    const char* dir = std::getenv("TMPDIR");
    amounts_file a;
    a.path = std::string(dir ? dir : "/tmp") + "/coinfold-bench-amounts.txt";
    std::mt19937_64 rng(20261220);
    std::FILE* out = std::fopen(a.path.c_str(), "w");
    for (int i = 0; i < amount_count; ++i) {
      const std::string t = money_text(rng, a.cents);
      std::fwrite(t.data(), 1, t.size(), out);
      std::fputc('\n', out);
    }
    std::fclose(out);
    return a;
  }();
  return f;
}

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

// Sorts its own copy, so the caller's samples keep their round order. The vector must not be
// empty; for an even count this takes the upper of the two middle values.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One pass of each reader over the whole file; false when it read wrong.
bool get_dec_pass(double& seconds, long& allocations) {
  tio::text_afcb* in = nullptr;
  tio::open(in, tio::in_file, std::fopen(file().path.c_str(), "r"));
  std::int64_t sum = 0;
  // Counted from after the open to before the close, so only allocations made while reading are
  // charged to get_dec.
  const long before = coinfold::testing::allocation_count();
  const auto start = clock_type::now();
  // With scale 2 each amount arrives as a whole number of hundredths, so the sum can be compared
  // for equality, with no tolerance.
  for (int i = 0; i < amount_count; ++i) sum += coinfold::decimal::get_dec(in, 0, 2);
  seconds = seconds_since(start);
  allocations = coinfold::testing::allocation_count() - before;
  tio::close(in);
  return sum == file().cents;
}

// The peers add binary floating-point values, which cannot hold most cent amounts exactly, so
// their sums get a relative tolerance: an expected 1,000,000 may be off by 0.001.
bool near(long double sum) {
  const long double expected = static_cast<long double>(file().cents) / 100;
  return std::fabs(sum - expected) <= expected * 1e-9L;
}

bool fscanf_pass(double& seconds) {
  std::FILE* in = std::fopen(file().path.c_str(), "r");
  long double sum = 0, v = 0;
  const auto start = clock_type::now();
  for (int i = 0; i < amount_count; ++i) {
    // The conversion skips leading white space, which takes up the line end left by the previous
    // read.
    if (std::fscanf(in, "%Lf", &v) != 1) return false;
    sum += v;
  }
  seconds = seconds_since(start);
  std::fclose(in);
  return near(sum);
}

bool getline_pass(double& seconds) {
  std::FILE* in = std::fopen(file().path.c_str(), "r");
  char* line = nullptr;
  std::size_t capacity = 0;
  long double sum = 0;
  const auto start = clock_type::now();
  for (int i = 0; i < amount_count; ++i) {
    // getline allocates the buffer on the first line and reuses it, growing it only for a longer
    // line; that cost falls inside the timing.
    if (::getline(&line, &capacity, in) < 0) return false;
    sum += std::strtold(line, nullptr);
  }
  seconds = seconds_since(start);
  std::free(line);
  std::fclose(in);
  return near(sum);
}

// Each line's characters, the line end left out, as double.
bool getline_fast_float_pass(double& seconds) {
  std::FILE* in = std::fopen(file().path.c_str(), "r");
  char* line = nullptr;
  std::size_t capacity = 0;
  double sum = 0;
  bool read_all = true;
  const auto start = clock_type::now();
  for (int i = 0; i < amount_count; ++i) {
    const ssize_t n = ::getline(&line, &capacity, in);
    if (n < 0) {
      // Leaves the loop without returning, so the buffer and the stream are still released below.
      read_all = false;
      break;
    }
    double v;
    // The range includes the newline; parsing stops there, since it cannot be part of a number.
    const auto r = fast_float::from_chars(line, line + n, v);
    if (r.ec != std::errc()) read_all = false;
    sum += v;
  }
  seconds = seconds_since(start);
  std::free(line);
  std::fclose(in);
  return read_all && near(sum);
}

void get_dec_interleaved(benchmark::State& state) {
  // The readers in the order of the counters; index 0 is get_dec.
  constexpr int readers = 4;
  // The order must match the switch cases below, because one index selects the name, the time and
  // the samples.
  const char* const names[readers] = {"get_dec", "fscanf", "getline_strtold", "getline_fast_float"};
  std::vector<double> per_amount[readers], vs[readers];
  long allocations = 0;
  int round = 0;
  for (auto _ : state) {
    for (int r = 0; r < rounds; ++r, ++round) {
      double seconds[readers] = {};
      bool right = true;
      for (int k = 0; k < readers; ++k) {
        // Rotated each round, and reversed every other one.
        int which = (round / 2 + k) % readers;
        // Round 0 runs 0 1 2 3, round 1 runs 3 2 1 0, round 2 runs 1 2 3 0 and round 3 runs 2 1 0
        // 3.
        if (round % 2) which = readers - 1 - which;
        switch (which) {
          case 0: {
            long a = 0;
            // The pass stands left of &&, so it still runs after an earlier reader in the round
            // has failed.
            right = get_dec_pass(seconds[0], a) && right;
            allocations += a;
            break;
          }
          case 1:
            right = fscanf_pass(seconds[1]) && right;
            break;
          case 2:
            right = getline_pass(seconds[2]) && right;
            break;
          default:
            right = getline_fast_float_pass(seconds[3]) && right;
            break;
        }
      }
      if (!right) {
        state.SkipWithError("a reader read wrong values");
        return;
      }
      for (int k = 0; k < readers; ++k) {
        per_amount[k].push_back(seconds[k] / amount_count * 1e9);
        // Both times come from the same round, so load that slows the whole round largely cancels.
        // Entry 0 is get_dec against itself and is not reported.
        vs[k].push_back(seconds[0] / seconds[k]);
      }
    }
  }
  for (int k = 0; k < readers; ++k) {
    state.counters[std::string(names[k]) + "_ns"] = median(per_amount[k]);
    if (k == 0) continue;
    const double ratio = median(vs[k]);
    state.counters[std::string("get_dec_per_") + names[k]] = ratio;
    // With an odd number of samples, the reciprocal of the median is also the median of the
    // reciprocals: 0.25 becomes 4.
    state.counters[std::string(names[k]) + "_over_get_dec"] = 1 / ratio;
  }
  state.counters["allocations"] = static_cast<double>(allocations);
  // One allocation in any round is enough: the error reaches failing_reporter, and the program
  // exits with status 1.
  if (allocations != 0) state.SkipWithError("get_dec allocated");
}

struct texts {
  std::vector<std::string> owned;
  std::int64_t cents = 0;
};

const texts& money_texts() {
  static const texts t = [] {
    texts m;
    std::mt19937_64 rng(20240601);
    // The count 4096 appears again in the per-text time below; the two must change together.
    for (int i = 0; i < 4096; ++i) m.owned.push_back(money_text(rng, m.cents));
    return m;
  }();
  return t;
}

void gets_dec_interleaved(benchmark::State& state) {
  const auto& t = money_texts();
  // One timing covers 200 * 4096 = 819,200 conversions, long enough to make the cost of reading
  // the clock negligible.
  constexpr int passes = 200;
  std::vector<double> ratio, per_text;
  long allocations = 0;
  for (auto _ : state) {
    for (int r = 0; r < rounds; ++r) {
      std::int64_t mine = 0, theirs = 0;
      double gets_time = 0, scan_time = 0;
      const auto gets_pass = [&] {
        const long before = coinfold::testing::allocation_count();
        const auto start = clock_type::now();
        for (int k = 0; k < passes; ++k) {
          for (const std::string& s : t.owned) {
            int last = 0;
            mine += coinfold::decimal::gets_dec(s, last, 2);
          }
          benchmark::DoNotOptimize(mine);
        }
        gets_time = seconds_since(start);
        allocations += coinfold::testing::allocation_count() - before;
      };
      const auto scan_pass = [&] {
        const auto start = clock_type::now();
        for (int k = 0; k < passes; ++k) {
          for (const std::string& s : t.owned) {
            int p = 0;
            theirs += coinfold::decimal::scan_decimal(s, p, static_cast<int>(s.size()) - 1, 2);
          }
          benchmark::DoNotOptimize(theirs);
        }
        scan_time = seconds_since(start);
      };
      // Each round starts with the other one.
      if (r % 2) {
        scan_pass();
        gets_pass();
      } else {
        gets_pass();
        scan_pass();
      }
      // Each pass adds the full total once, so both sums must equal 200 times the cents exactly.
      if (mine != t.cents * passes || theirs != t.cents * passes) {
        state.SkipWithError("wrong values");
        return;
      }
      ratio.push_back(gets_time / scan_time);
      // For example, 0.008192 s over 819,200 texts is 10 ns each.
      per_text.push_back(gets_time / (passes * 4096.0) * 1e9);
    }
  }
  state.counters["gets_dec_ns"] = median(per_text);
  state.counters["gets_dec_over_scan_decimal"] = median(ratio);
  state.counters["allocations"] = static_cast<double>(allocations);
  if (allocations != 0) state.SkipWithError("gets_dec allocated");
}

}  // namespace

// One iteration already holds all seven rounds, 28 passes over the file; without the fixed count
// the library would choose its own number of repeats.
BENCHMARK(get_dec_interleaved)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(gets_dec_interleaved)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return coinfold::bench::run_benchmarks(argc, argv);
}
