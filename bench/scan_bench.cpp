// scan_decimal at scale 2 over money texts, beside strtold and from_chars on
// the same texts. Each benchmark checks what it read; the summary gives the
// ratios of the time per text.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <coinfold/decimal/val_dec.h>
#include <coinfold/decimal/val_real.h>

namespace {

using coinfold::decimal::scan_decimal;

// Amounts with 1 to 5 digits before the point and 2 after ("1234.56"), each
// followed by a NUL for strtold.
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

void count_texts(benchmark::State& state) {
  state.counters["per_text"] = benchmark::Counter(
      static_cast<double>(texts().texts.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A floating peer's sum of amounts must be the exact sum to within rounding.
void check_sum(benchmark::State& state, long double sum, std::size_t iterations) {
  const long double expected = static_cast<long double>(texts().cents) / 100 * iterations;
  if (std::fabs(sum - expected) > expected * 1e-9L) state.SkipWithError("peer read wrong values");
}

void scan_decimal_bench(benchmark::State& state) {
  const auto& t = texts();
  std::int64_t sum = 0;
  std::size_t iterations = 0;
  for (auto _ : state) {
    for (std::string_view s : t.texts) {
      int p = 0;
      sum += scan_decimal(s, p, static_cast<int>(s.size()) - 1, 2);
    }
    benchmark::DoNotOptimize(sum);
    ++iterations;
  }
  if (sum != t.cents * static_cast<std::int64_t>(iterations)) state.SkipWithError("wrong values");
  count_texts(state);
}

// The extended steps that scan_decimal takes for other literals.
void scan_real_bench(benchmark::State& state) {
  const auto& t = texts();
  std::int64_t sum = 0;
  std::size_t iterations = 0;
  for (auto _ : state) {
    for (std::string_view s : t.texts) {
      int p = 0;
      const auto v = coinfold::decimal::scan_real(s, p, static_cast<int>(s.size()) - 1);
      sum += static_cast<std::int64_t>(coinfold::decimal::scaled_value(v, 2));
    }
    benchmark::DoNotOptimize(sum);
    ++iterations;
  }
  if (sum != t.cents * static_cast<std::int64_t>(iterations)) state.SkipWithError("wrong values");
  count_texts(state);
}

void strtold_bench(benchmark::State& state) {
  const auto& t = texts();
  long double sum = 0;
  std::size_t iterations = 0;
  for (auto _ : state) {
    for (std::string_view s : t.texts) sum += std::strtold(s.data(), nullptr);
    benchmark::DoNotOptimize(sum);
    ++iterations;
  }
  check_sum(state, sum, iterations);
  count_texts(state);
}

void from_chars_bench(benchmark::State& state) {
  const auto& t = texts();
  double sum = 0;
  std::size_t iterations = 0;
  for (auto _ : state) {
    for (std::string_view s : t.texts) {
      double v;
      std::from_chars(s.data(), s.data() + s.size(), v);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
    ++iterations;
  }
  check_sum(state, sum, iterations);
  count_texts(state);
}

BENCHMARK(scan_decimal_bench);
BENCHMARK(scan_real_bench);
BENCHMARK(strtold_bench);
BENCHMARK(from_chars_bench);

// Prints the console report, then how scan_decimal compares with its peers.
class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) failed_ = true;
      const auto c = r.counters.find("per_text");
      if (!r.error_occurred && c != r.counters.end()) per_text_[r.benchmark_name()] = c->second;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const double own = time_of("scan_decimal_bench");
    if (own <= 0) return;
    ratio("strtold_bench", own, "strtold / scan_decimal", ">= 2");
    ratio("from_chars_bench", own, "from_chars / scan_decimal", ">= 0.67 (within 1.5x)");
    ratio("scan_real_bench", own, "extended steps / scan_decimal", "");
  }

  bool failed() const { return failed_; }

 private:
  double time_of(const std::string& name) const {
    const auto it = per_text_.find(name);
    return it == per_text_.end() ? 0 : it->second;
  }

  void ratio(const std::string& peer, double own, const char* label, const char* target) const {
    const double other = time_of(peer);
    if (other <= 0) return;
    std::printf("%-32s %6.2f  (%.1f ns vs %.1f ns per text)%s%s\n", label, other / own, other * 1e9,
                own * 1e9, *target ? "  target " : "", target);
  }

  std::map<std::string, double> per_text_;
  bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.failed() ? 1 : 0;
}
