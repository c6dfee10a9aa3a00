// Decimal fields to a regular, stdio-buffered file: put_dec and new_line against fprintf and
// fmt::print of the same amount as a double and against fwrite of ready lines, the same bytes
// per value, interleaved in one loop; then how the cost grows with the number of amounts,
// written and read back.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <coinfold/decimal/decimal_aux.h>
#include <coinfold/text_io/text_io.h>
#include "bench/bench_support.h"

namespace {

namespace tio = coinfold::text_io;
namespace cb = coinfold::bench;

const std::vector<std::int32_t>& amounts() {
  static const std::vector<std::int32_t> v = [] {
    std::mt19937 gen(20261220);
    std::uniform_int_distribution<std::int32_t> d(-10'000'000, 10'000'000);
    std::vector<std::int32_t> a(4096);
    for (auto& x : a) x = d(gen);
    return a;
  }();
  return v;
}

// The lines as printf makes them, 16 bytes each.
const std::string& ready_lines() {
  static const std::string s = [] {
    std::string r;
    char line[32];
    for (std::int32_t v : amounts()) {
      int n = std::snprintf(line, sizeof line, "%15.4f\n", v / 100.0);
      r.append(line, static_cast<std::size_t>(n));
    }
    return r;
  }();
  return s;
}

std::string scratch_path(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/coinfold-bench-" + name;
}

std::string slurp(const std::string& path) {
  std::string s;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

void put_dec_lines(tio::text_afcb* file) {
  for (std::int32_t v : amounts()) {
    coinfold::decimal::put_dec(file, v, 10, 4, 0, 2);
    tio::new_line(file, 1);
  }
}

void fprintf_lines(std::FILE* f) {
  for (std::int32_t v : amounts()) std::fprintf(f, "%15.4f\n", v / 100.0);
}

void fmt_print_lines(std::FILE* f) {
  for (std::int32_t v : amounts()) fmt::print(f, "{:15.4f}\n", v / 100.0);
}

void fwrite_lines(std::FILE* f) {
  const char* s = ready_lines().data();
  for (std::size_t i = 0; i < amounts().size(); ++i) fwrite_unlocked(s + 16 * i, 1, 16, f);
}

// A fast wrong answer must not win: every contender writes the same bytes.
bool same_bytes() {
  const std::string p[4] = {scratch_path("check-put"), scratch_path("check-printf"),
                            scratch_path("check-fmt"), scratch_path("check-fwrite")};
  tio::text_afcb* file = nullptr;
  tio::open(file, tio::out_file, std::fopen(p[0].c_str(), "w"));
  put_dec_lines(file);
  tio::close(file);
  std::FILE* f = std::fopen(p[1].c_str(), "w");
  fprintf_lines(f);
  std::fclose(f);
  f = std::fopen(p[2].c_str(), "w");
  fmt_print_lines(f);
  std::fclose(f);
  f = std::fopen(p[3].c_str(), "w");
  fwrite_lines(f);
  std::fclose(f);
  const std::string mine = slurp(p[0]);
  bool same = !mine.empty() && mine == ready_lines();
  for (int i = 1; i < 4; ++i) same = same && slurp(p[i]) == mine;
  for (const std::string& s : p) std::remove(s.c_str());
  return same;
}

struct files {
  std::string path[4] = {scratch_path("put"), scratch_path("printf"), scratch_path("fmt"),
                         scratch_path("fwrite")};
  tio::text_afcb* text = nullptr;
  std::FILE* f[4] = {};
  files() {
    tio::open(text, tio::out_file, std::fopen(path[0].c_str(), "w"));
    f[0] = text->stream;
    for (int i = 1; i < 4; ++i) f[i] = std::fopen(path[i].c_str(), "w");
  }
  ~files() {
    tio::close(text);
    for (int i = 1; i < 4; ++i) std::fclose(f[i]);
    for (const std::string& s : path) std::remove(s.c_str());
  }
};

void bm_put_dec_file(benchmark::State& state) {
  if (!same_bytes()) {
    state.SkipWithError("put_dec, fprintf, fmt::print and fwrite disagree");
    return;
  }
  files fs;
  cb::interleaved run(
      state,
      {{"put_dec", [](void* c) { put_dec_lines(static_cast<files*>(c)->text); }, &fs},
       {"fprintf", [](void* c) { fprintf_lines(static_cast<files*>(c)->f[1]); }, &fs},
       {"fmt_print", [](void* c) { fmt_print_lines(static_cast<files*>(c)->f[2]); }, &fs},
       {"fwrite", [](void* c) { fwrite_lines(static_cast<files*>(c)->f[3]); }, &fs}},
      static_cast<double>(amounts().size()));
  run.run([&](std::size_t i) { std::rewind(fs.f[i]); });
  run.report();
}
BENCHMARK(bm_put_dec_file)->Name("put_dec_file");

// n amounts written to a new file and the file closed: the time per amount stays flat.
void bm_write_scale(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::string path = scratch_path("scale");
  const std::vector<std::int32_t>& a = amounts();
  for (auto _ : state) {
    tio::text_afcb* file = nullptr;
    tio::open(file, tio::out_file, std::fopen(path.c_str(), "w"));
    for (std::size_t i = 0; i < n; ++i) {
      coinfold::decimal::put_dec(file, a[i % a.size()], 10, 4, 0, 2);
      tio::new_line(file, 1);
    }
    tio::close(file);
  }
  std::remove(path.c_str());
  state.counters["ns_per_amount"] = benchmark::Counter(
      static_cast<double>(n) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(n));
}
BENCHMARK(bm_write_scale)
    ->Name("write_scale")
    ->RangeMultiplier(10)
    ->Range(1000, 10'000'000)
    ->Unit(benchmark::kMillisecond);

// n amounts read back with get_dec (free format) from the file that write_scale makes, opened
// and closed in each iteration: the time per amount stays flat as well. The file is written
// once, before the timing; the sum read back is checked against the amounts written.
void bm_read_scale(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::string path = scratch_path("scale-read");
  const std::vector<std::int32_t>& a = amounts();
  std::int64_t expected = 0;
  {
    tio::text_afcb* file = nullptr;
    tio::open(file, tio::out_file, std::fopen(path.c_str(), "w"));
    for (std::size_t i = 0; i < n; ++i) {
      coinfold::decimal::put_dec(file, a[i % a.size()], 10, 4, 0, 2);
      tio::new_line(file, 1);
      expected += a[i % a.size()];
    }
    tio::close(file);
  }
  std::int64_t sum = 0;
  for (auto _ : state) {
    tio::text_afcb* file = nullptr;
    tio::open(file, tio::in_file, std::fopen(path.c_str(), "r"));
    sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += coinfold::decimal::get_dec(file, 0, 2);
    tio::close(file);
    benchmark::DoNotOptimize(sum);
  }
  std::remove(path.c_str());
  if (sum != expected) state.SkipWithError("get_dec read back wrong values");
  state.counters["ns_per_amount"] = benchmark::Counter(
      static_cast<double>(n) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(n));
}
BENCHMARK(bm_read_scale)
    ->Name("read_scale")
    ->RangeMultiplier(10)
    ->Range(1000, 10'000'000)
    ->Unit(benchmark::kMillisecond);

// The same bytes through fwrite of ready lines: the share of the file system in the above.
void bm_fwrite_scale(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::string path = scratch_path("scale-fwrite");
  const char* lines = ready_lines().data();
  const std::size_t count = amounts().size();
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    for (std::size_t i = 0; i < n; ++i) fwrite_unlocked(lines + 16 * (i % count), 1, 16, f);
    std::fclose(f);
  }
  std::remove(path.c_str());
  state.counters["ns_per_amount"] = benchmark::Counter(
      static_cast<double>(n) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(bm_fwrite_scale)
    ->Name("fwrite_scale")
    ->RangeMultiplier(10)
    ->Range(1000, 10'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  amounts();
  ready_lines();
  return cb::run_benchmarks(argc, argv);
}
