// Decimal fields to a regular, stdio-buffered file: put_dec against fprintf
// of the same amount as a double, the same bytes per value.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <coinfold/decimal/decimal_aux.h>
#include <coinfold/text_io/text_io.h>

namespace {

namespace tio = coinfold::text_io;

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

void put_dec_lines(tio::text_afcb* file, const std::vector<std::int32_t>& a) {
  for (std::int32_t v : a) {
    coinfold::decimal::put_dec(file, v, 10, 4, 0, 2);
    tio::new_line(file, 1);
  }
}

void fprintf_lines(std::FILE* f, const std::vector<std::int32_t>& a) {
  for (std::int32_t v : a) std::fprintf(f, "%15.4f\n", v / 100.0);
}

// A fast wrong answer must not win: both peers write the same bytes.
bool same_bytes() {
  const std::string p1 = scratch_path("check-put"), p2 = scratch_path("check-printf");
  tio::text_afcb* file = nullptr;
  tio::open(file, tio::out_file, std::fopen(p1.c_str(), "w"));
  put_dec_lines(file, amounts());
  tio::close(file);
  std::FILE* f = std::fopen(p2.c_str(), "w");
  fprintf_lines(f, amounts());
  std::fclose(f);
  bool same = slurp(p1) == slurp(p2) && !slurp(p1).empty();
  std::remove(p1.c_str());
  std::remove(p2.c_str());
  return same;
}

void BM_put_dec_file(benchmark::State& state) {
  if (!same_bytes()) {
    state.SkipWithError("put_dec and fprintf disagree");
    return;
  }
  const std::string path = scratch_path("put");
  tio::text_afcb* file = nullptr;
  tio::open(file, tio::out_file, std::fopen(path.c_str(), "w"));
  for (auto _ : state) {
    put_dec_lines(file, amounts());
    std::rewind(file->stream);
  }
  tio::close(file);
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * static_cast<long>(amounts().size()));
}
BENCHMARK(BM_put_dec_file);

void BM_fprintf_file(benchmark::State& state) {
  const std::string path = scratch_path("printf");
  std::FILE* f = std::fopen(path.c_str(), "w");
  for (auto _ : state) {
    fprintf_lines(f, amounts());
    std::rewind(f);
  }
  std::fclose(f);
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * static_cast<long>(amounts().size()));
}
BENCHMARK(BM_fprintf_file);

// Both peers in one run, alternating, so that the ratio is measured under the
// same conditions.
void BM_ratio_fprintf_over_put_dec(benchmark::State& state) {
  const std::string p1 = scratch_path("ratio-put"), p2 = scratch_path("ratio-printf");
  tio::text_afcb* file = nullptr;
  tio::open(file, tio::out_file, std::fopen(p1.c_str(), "w"));
  std::FILE* f = std::fopen(p2.c_str(), "w");
  double put_ns = 0, printf_ns = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    put_dec_lines(file, amounts());
    std::rewind(file->stream);
    auto t1 = std::chrono::steady_clock::now();
    fprintf_lines(f, amounts());
    std::rewind(f);
    auto t2 = std::chrono::steady_clock::now();
    put_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    printf_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  tio::close(file);
  std::fclose(f);
  std::remove(p1.c_str());
  std::remove(p2.c_str());
  const double n = static_cast<double>(state.iterations()) * static_cast<double>(amounts().size());
  state.counters["put_dec_ns"] = put_ns / n;
  state.counters["fprintf_ns"] = printf_ns / n;
  state.counters["speedup"] = printf_ns / put_ns;
}
BENCHMARK(BM_ratio_fprintf_over_put_dec);

}  // namespace

BENCHMARK_MAIN();
