// Decimal fields to a regular, stdio-buffered file: put_dec and new_line against fprintf and
// fmt::print of the same amount as a double, against fwrite of ready lines and against memcpy of
// them into memory, the same bytes per value, interleaved in one loop; the same over a grid of
// layouts; then how the cost grows with the number of amounts, written and read back. Then the
// money types' text paths (to_chars, to_string, <<) against the same on the count's integer. And
// the {fmt} formatter of an amount beside {fmt}'s own formatting of its count as an int32, with a
// run-time and a compiled format, with no field and with a width and a precision.
#include <benchmark/benchmark.h>
#include <fmt/compile.h>
#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <random>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include <coinfold/conversions/internal/img_dec.h>
#include <coinfold/decimal/decimal_aux.h>
#include <coinfold/money/chars.h>
#include <coinfold/money/dollars.h>
#include <coinfold/money/fmt.h>
#include <coinfold/money/ostream.h>
#include <coinfold/text_io/text_io.h>
#include "bench/bench_support.h"
#include "tests/support/allocation_count.h"

namespace {

namespace tio = coinfold::text_io;
namespace cb = coinfold::bench;
namespace money = coinfold::money;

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

// The floor: the ready lines copied into memory, 16 bytes at a time, with no stream at all.
char copied[16 * 4096];
void memcpy_lines() {
  const char* s = ready_lines().data();
  for (std::size_t i = 0; i < amounts().size(); ++i) std::memcpy(copied + 16 * i, s + 16 * i, 16);
  benchmark::DoNotOptimize(copied);
  benchmark::ClobberMemory();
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
       {"fwrite", [](void* c) { fwrite_lines(static_cast<files*>(c)->f[3]); }, &fs},
       {"memcpy", [](void*) { memcpy_lines(); }, nullptr}},
      static_cast<double>(amounts().size()));
  run.run([&](std::size_t i) {
    if (i < 4) std::rewind(fs.f[i]);
  });
  run.report();
}
BENCHMARK(bm_put_dec_file)->Name("put_dec_file");

// The same lines into a file created anew for each pass (removed after it, outside the
// timing): opening, writing the 64 KiB and closing, for every contender.
void bm_put_dec_new_file(benchmark::State& state) {
  struct paths {
    std::string p[3] = {scratch_path("new-put"), scratch_path("new-printf"),
                        scratch_path("new-fmt")};
  } ps;
  cb::interleaved run(state,
                      {{"put_dec",
                        [](void* c) {
                          tio::text_afcb* file = nullptr;
                          tio::open(file, tio::out_file,
                                    std::fopen(static_cast<paths*>(c)->p[0].c_str(), "w"));
                          put_dec_lines(file);
                          tio::close(file);
                        },
                        &ps},
                       {"fprintf",
                        [](void* c) {
                          std::FILE* f = std::fopen(static_cast<paths*>(c)->p[1].c_str(), "w");
                          fprintf_lines(f);
                          std::fclose(f);
                        },
                        &ps},
                       {"fmt_print",
                        [](void* c) {
                          std::FILE* f = std::fopen(static_cast<paths*>(c)->p[2].c_str(), "w");
                          fmt_print_lines(f);
                          std::fclose(f);
                        },
                        &ps}},
                      static_cast<double>(amounts().size()));
  bool same = true;
  run.run([&](std::size_t i) {
    if (slurp(ps.p[i]) != ready_lines()) same = false;
    std::remove(ps.p[i].c_str());
  });
  run.report();
  if (!same) state.SkipWithError("put_dec, fprintf and fmt::print disagree");
}
BENCHMARK(bm_put_dec_new_file)->Name("put_dec_new_file");

// The put_dec grid: every layout of Fore 1 .. 20, Aft 0 .. 6, Exp 0 and 2 and Scale 0 .. 4,
// put_dec and new_line beside fprintf and fmt::print of the same amounts as doubles, each cell
// in rotated rounds over the same 512 amounts, each contender to its own stdio-buffered file.
// The amounts leave no tie to round at any place (no magnitude ends in a 5 and zeros), where
// the peers' rounding of a double would differ from the exact image; then in the plain form
// all three write the same bytes, which are the layout step's image, and in the exponent form
// (where the peers write at least two exponent digits) every line reads back as the same
// number. The grid reports the worst and the median cell of put_dec's time over each peer's.
const std::vector<std::int32_t>& grid_amounts() {
  static const std::vector<std::int32_t> v = [] {
    std::vector<std::int32_t> a;
    for (std::int32_t x : amounts()) {
      const std::int64_t m = x < 0 ? -std::int64_t{x} : x;
      bool tie = false;
      for (std::int64_t unit = 1; unit <= m; unit *= 10)
        if (m % (10 * unit) == 5 * unit) tie = true;
      if (!tie) a.push_back(x);
      if (a.size() == 512) break;
    }
    return a;
  }();
  return v;
}

struct grid_cell {
  int fore, aft, exp, scale;
};

double scale_of(int scale) {
  double d = 1;
  for (int i = 0; i < scale; ++i) d *= 10;
  return d;
}

void put_dec_cell(tio::text_afcb* file, const grid_cell& c) {
  for (std::int32_t v : grid_amounts()) {
    coinfold::decimal::put_dec(file, v, c.fore, c.aft, c.exp, c.scale);
    tio::new_line(file, 1);
  }
}

// The peers' field: as wide as the exact image when the integer part fits.
int peer_width(const grid_cell& c) {
  const int a = c.aft > 1 ? c.aft : 1;
  return c.fore + 1 + a + (c.exp > 0 ? 1 + c.exp : 0);
}

void fprintf_cell(std::FILE* f, const grid_cell& c) {
  const int a = c.aft > 1 ? c.aft : 1;
  const int width = peer_width(c);
  const double unit = scale_of(c.scale);
  if (c.exp > 0) {
    for (std::int32_t v : grid_amounts()) std::fprintf(f, "%*.*E\n", width, a, v / unit);
  } else {
    for (std::int32_t v : grid_amounts()) std::fprintf(f, "%*.*f\n", width, a, v / unit);
  }
}

void fmt_print_cell(std::FILE* f, const grid_cell& c) {
  const int a = c.aft > 1 ? c.aft : 1;
  const int width = peer_width(c);
  const double unit = scale_of(c.scale);
  if (c.exp > 0) {
    for (std::int32_t v : grid_amounts()) fmt::print(f, "{:{}.{}E}\n", v / unit, width, a);
  } else {
    for (std::int32_t v : grid_amounts()) fmt::print(f, "{:{}.{}f}\n", v / unit, width, a);
  }
}

// The first n bytes of the file at path.
std::string head(const std::string& path, long n) {
  std::string s = slurp(path);
  s.resize(static_cast<std::size_t>(n));
  return s;
}

std::vector<double> line_values(const std::string& text) {
  std::vector<double> v;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    v.push_back(std::strtod(text.substr(at, end - at).c_str(), nullptr));
    at = end + 1;
  }
  return v;
}

// The cell's bytes: put_dec's are the layout step's image; the peers' the same bytes in the
// plain form, the same numbers in the exponent form.
bool cell_agrees(const grid_cell& c, const std::string& mine, const std::string& printf_text,
                 const std::string& fmt_text) {
  std::string want;
  for (std::int32_t v : grid_amounts()) {
    char image[64];
    int p = 0;
    coinfold::decimal::set_image_decimal_laid_out(v, image, p, c.scale, c.fore, c.aft, c.exp);
    want.append(image, static_cast<std::size_t>(p));
    want.push_back('\n');
  }
  if (mine != want) return false;
  if (c.exp == 0) return printf_text == mine && fmt_text == mine;
  const std::vector<double> own = line_values(mine);
  return own.size() == grid_amounts().size() && line_values(printf_text) == own &&
         line_values(fmt_text) == own;
}

void bm_put_dec_grid(benchmark::State& state) {
  constexpr int rounds = 5;
  files fs;
  std::vector<grid_cell> cells;
  for (int exp : {0, 2})
    for (int scale = 0; scale <= 4; ++scale)
      for (int aft = 0; aft <= 6; ++aft)
        for (int fore = 1; fore <= 20; ++fore) cells.push_back({fore, aft, exp, scale});
  // Per cell, the ratios of its rounds. A round goes over the whole grid, so that the rounds
  // of a cell are spread over the run and a moment of load on the machine falls on one of
  // them only.
  std::vector<std::vector<double>> r_fprintf(cells.size()), r_fmt(cells.size());
  long allocations = 0;
  bool agree = true;
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      for (std::size_t n = 0; n < cells.size(); ++n) {
        const grid_cell& c = cells[n];
        double ns[3] = {};
        long bytes[3] = {};
        for (std::size_t k = 0; k < 3; ++k) {
          const std::size_t i = cb::rotated(static_cast<std::size_t>(round) + n, k, 3);
          const long before = coinfold::testing::allocation_count();
          const auto t0 = std::chrono::steady_clock::now();
          if (i == 0) {
            put_dec_cell(fs.text, c);
          } else if (i == 1) {
            fprintf_cell(fs.f[1], c);
          } else {
            fmt_print_cell(fs.f[2], c);
          }
          const auto t1 = std::chrono::steady_clock::now();
          if (i == 0) allocations += coinfold::testing::allocation_count() - before;
          ns[i] = std::chrono::duration<double, std::nano>(t1 - t0).count();
          if (i == 0) tio::flush(fs.text);
          std::fflush(fs.f[i]);
          bytes[i] = std::ftell(fs.f[i]);
        }
        if (round == 0) {
          agree = agree && cell_agrees(c, head(fs.path[0], bytes[0]), head(fs.path[1], bytes[1]),
                                       head(fs.path[2], bytes[2]));
        }
        for (std::FILE* f : fs.f) std::rewind(f);
        r_fprintf[n].push_back(ns[0] / ns[1]);
        r_fmt[n].push_back(ns[0] / ns[2]);
      }
    }
  }
  std::vector<double> per_fprintf, per_fmt;
  grid_cell worst_fprintf{}, worst_fmt{};
  double worst_fprintf_ratio = 0, worst_fmt_ratio = 0;
  for (std::size_t n = 0; n < cells.size(); ++n) {
    const double a = cb::median(r_fprintf[n]), b = cb::median(r_fmt[n]);
    per_fprintf.push_back(a);
    per_fmt.push_back(b);
    if (a > worst_fprintf_ratio) worst_fprintf_ratio = a, worst_fprintf = cells[n];
    if (b > worst_fmt_ratio) worst_fmt_ratio = b, worst_fmt = cells[n];
  }
  const auto cell = [&](const char* name, const grid_cell& c) {
    state.counters[std::string(name) + "_fore"] = c.fore;
    state.counters[std::string(name) + "_aft"] = c.aft;
    state.counters[std::string(name) + "_exp"] = c.exp;
    state.counters[std::string(name) + "_scale"] = c.scale;
  };
  state.counters["cells"] = static_cast<double>(per_fprintf.size());
  state.counters["put_dec_per_fprintf_worst"] = worst_fprintf_ratio;
  state.counters["put_dec_per_fprintf_median"] = cb::median(per_fprintf);
  state.counters["put_dec_per_fmt_print_worst"] = worst_fmt_ratio;
  state.counters["put_dec_per_fmt_print_median"] = cb::median(per_fmt);
  // The same as how many times faster put_dec is, the worst cell's and the median.
  state.counters["fprintf_per_put_dec_worst"] = 1 / worst_fprintf_ratio;
  state.counters["fprintf_per_put_dec_median"] = 1 / cb::median(per_fprintf);
  state.counters["fmt_print_per_put_dec_worst"] = 1 / worst_fmt_ratio;
  state.counters["fmt_print_per_put_dec_median"] = 1 / cb::median(per_fmt);
  state.counters["put_dec_allocations"] = static_cast<double>(allocations);
  cell("worst_fprintf", worst_fprintf);
  cell("worst_fmt_print", worst_fmt);
  if (!agree) state.SkipWithError("put_dec, fprintf and fmt::print disagree in a cell");
  if (allocations != 0) state.SkipWithError("put_dec allocated");
}
BENCHMARK(bm_put_dec_grid)->Name("put_dec_grid")->Iterations(1)->Unit(benchmark::kMillisecond);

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

// The typed text paths of the money types against the same work on the count's integer, in one
// interleaved run: money::to_chars of dollars against std::to_chars of its int32, to_string
// against std::to_string, << against << of the int32 to a stream over a fixed buffer. Then
// the other layouts the same inline path serves: a 64-bit count (cents64), places rounded
// away (Scale 4 written with 2), a step of 100 (Scale -2), each against std::to_chars of its
// count. Every contender's text is checked against the run-time image before the timing.
const std::vector<money::dollars>& dollar_amounts() {
  static const std::vector<money::dollars> a = [] {
    std::vector<money::dollars> v;
    for (std::int32_t x : amounts()) v.push_back(money::dollars::from_count(x < 0 ? -x : x));
    return v;
  }();
  return a;
}

// A stream buffer over a fixed array, set back to its start after each pass.
class array_buffer : public std::streambuf {
 public:
  array_buffer() { rewind(); }
  void rewind() { setp(data_, data_ + sizeof data_); }
  std::string_view written() const { return {data_, static_cast<std::size_t>(pptr() - data_)}; }

 private:
  char data_[16 * 4096];
};

struct text_out {
  char chars[64];
  std::string string;
  array_buffer buffer;
  std::ostream stream{&buffer};
} out;

void money_to_chars_pass() {
  for (const money::dollars d : dollar_amounts()) {
    benchmark::DoNotOptimize(to_chars(out.chars, out.chars + sizeof out.chars, d).ptr);
    benchmark::ClobberMemory();
  }
}

void std_to_chars_pass() {
  for (const money::dollars d : dollar_amounts()) {
    benchmark::DoNotOptimize(std::to_chars(out.chars, out.chars + sizeof out.chars, d.count()).ptr);
    benchmark::ClobberMemory();
  }
}

void money_to_string_pass() {
  for (const money::dollars d : dollar_amounts()) {
    out.string = to_string(d);
    benchmark::DoNotOptimize(out.string.data());
    benchmark::ClobberMemory();
  }
}

void std_to_string_pass() {
  for (const money::dollars d : dollar_amounts()) {
    out.string = std::to_string(d.count());
    benchmark::DoNotOptimize(out.string.data());
    benchmark::ClobberMemory();
  }
}

void money_ostream_pass() {
  out.buffer.rewind();
  for (const money::dollars d : dollar_amounts()) out.stream << d;
  benchmark::ClobberMemory();
}

void int_ostream_pass() {
  out.buffer.rewind();
  for (const money::dollars d : dollar_amounts()) out.stream << d.count();
  benchmark::ClobberMemory();
}

// Each path's text is the run-time image of the count at the type's layout (Fore 0 for
// to_chars and <<); the peers' is the count's digits.
bool money_text_agrees() {
  bool same = true;
  std::string streamed_money, streamed_int, want_money, want_int;
  for (const money::dollars d : dollar_amounts()) {
    char text[money::chars_room<money::dollars>];
    const std::string want = money::decimal_text(d.count(), 2, 0, 2, 0);
    const std::string digits = std::to_string(d.count());
    char peer[16];
    const auto p = std::to_chars(peer, peer + sizeof peer, d.count());
    same = same && std::string(text, to_chars(text, text + sizeof text, d).ptr) == want &&
           to_string(d) == money::decimal_text(d.count(), 2, 7, 2, 0) &&
           std::string(peer, p.ptr) == digits;
    want_money += want;
    want_int += digits;
  }
  money_ostream_pass();
  streamed_money = out.buffer.written();
  int_ostream_pass();
  streamed_int = out.buffer.written();
  return same && streamed_money == want_money && streamed_int == want_int;
}

void bm_money_text(benchmark::State& state) {
  if (!money_text_agrees()) {
    state.SkipWithError("a money text path disagrees with the run-time image");
    return;
  }
  cb::interleaved run(state,
                      {{"money_to_chars", [](void*) { money_to_chars_pass(); }, nullptr},
                       {"std_to_chars", [](void*) { std_to_chars_pass(); }, nullptr},
                       {"money_to_string", [](void*) { money_to_string_pass(); }, nullptr},
                       {"std_to_string", [](void*) { std_to_string_pass(); }, nullptr},
                       {"money_ostream", [](void*) { money_ostream_pass(); }, nullptr},
                       {"int_ostream", [](void*) { int_ostream_pass(); }, nullptr}},
                      static_cast<double>(dollar_amounts().size()));
  run.run();
  run.report();
  cb::expect_no_allocation(state, run, {0, 1, 2, 3, 4, 5});
}
BENCHMARK(bm_money_text)->Name("money_text");

// The other layouts: counts of the same magnitudes in each type.
using cents64 = money::cents64;
using fine = money::fixed_decimal<4, -100'000'000, 100'000'000, 5, 2>;
using hundreds = money::fixed_decimal<-2, -100'000'000, 100'000'000, 10, 1>;

template <class T>
const std::vector<T>& typed_amounts() {
  static const std::vector<T> a = [] {
    std::vector<T> v;
    for (std::int32_t x : amounts()) v.push_back(T::from_count(x));
    return v;
  }();
  return a;
}

template <class T>
void typed_to_chars_pass() {
  for (const T x : typed_amounts<T>()) {
    benchmark::DoNotOptimize(to_chars(out.chars, out.chars + sizeof out.chars, x).ptr);
    benchmark::ClobberMemory();
  }
}

template <class T>
void count_to_chars_pass() {
  for (const T x : typed_amounts<T>()) {
    benchmark::DoNotOptimize(std::to_chars(out.chars, out.chars + sizeof out.chars, x.count()).ptr);
    benchmark::ClobberMemory();
  }
}

template <class T>
bool typed_agrees() {
  for (const T x : typed_amounts<T>()) {
    char text[money::chars_room<T>];
    if (std::string(text, to_chars(text, text + sizeof text, x).ptr) !=
        money::decimal_text(x.count(), T::scale, 0, T::aft, 0))
      return false;
  }
  return true;
}

void bm_money_text_layouts(benchmark::State& state) {
  if (!typed_agrees<cents64>() || !typed_agrees<fine>() || !typed_agrees<hundreds>()) {
    state.SkipWithError("to_chars disagrees with the run-time image");
    return;
  }
  cb::interleaved run(
      state,
      {{"cents64_to_chars", [](void*) { typed_to_chars_pass<cents64>(); }, nullptr},
       {"int64_to_chars", [](void*) { count_to_chars_pass<cents64>(); }, nullptr},
       {"rounded_to_chars", [](void*) { typed_to_chars_pass<fine>(); }, nullptr},
       {"rounded_count_to_chars", [](void*) { count_to_chars_pass<fine>(); }, nullptr},
       {"hundreds_to_chars", [](void*) { typed_to_chars_pass<hundreds>(); }, nullptr},
       {"hundreds_count_to_chars", [](void*) { count_to_chars_pass<hundreds>(); }, nullptr}},
      static_cast<double>(amounts().size()));
  run.run();
  run.report();
  cb::expect_no_allocation(state, run, {0, 1, 2, 3, 4, 5});
}
BENCHMARK(bm_money_text_layouts)->Name("money_text_layouts");

// The {fmt} formatter of an amount in hundredths against {fmt}'s formatting of its count, the
// int32, interleaved: "{}" against "{}", and "{:15.4}" against "{:15}", with a run-time format
// and with FMT_COMPILE. Each pass formats every amount into a std::string (all of them short
// enough to stay in place), after a check that the amount's text is printf's.
using cents = coinfold::money::fixed_decimal<2, -2147483647 - 1, 2147483647, 9, 2>;

template <class F>
void format_pass(F format) {
  std::size_t n = 0;
  for (std::int32_t v : amounts()) n += format(v).size();
  benchmark::DoNotOptimize(n);
}

bool formatter_agrees() {
  for (std::int32_t v : amounts()) {
    char plain[32];
    char field[32];
    std::snprintf(plain, sizeof plain, "%.2f", v / 100.0);
    std::snprintf(field, sizeof field, "%15.4f", v / 100.0);
    const cents a = cents::from_count(v);
    if (fmt::format("{}", a) != plain || fmt::format(FMT_COMPILE("{}"), a) != plain ||
        fmt::format("{:15.4}", a) != field || fmt::format(FMT_COMPILE("{:15.4}"), a) != field)
      return false;
  }
  return true;
}

template <class Amount, class Count>
void formatter_against_int(benchmark::State& state, Amount amount, Count count) {
  if (!formatter_agrees()) {
    state.SkipWithError("the formatter and printf disagree");
    return;
  }
  cb::interleaved run(state,
                      {cb::make_contender("amount", amount), cb::make_contender("int", count)},
                      static_cast<double>(amounts().size()));
  run.run();
  run.report();
  cb::expect_no_allocation(state, run, {0, 1});
}

void bm_fmt_format(benchmark::State& state) {
  auto amount = [] {
    format_pass([](std::int32_t v) { return fmt::format("{}", cents::from_count(v)); });
  };
  auto count = [] { format_pass([](std::int32_t v) { return fmt::format("{}", v); }); };
  formatter_against_int(state, amount, count);
}
BENCHMARK(bm_fmt_format)->Name("fmt_format");

void bm_fmt_format_field(benchmark::State& state) {
  auto amount = [] {
    format_pass([](std::int32_t v) { return fmt::format("{:15.4}", cents::from_count(v)); });
  };
  auto count = [] { format_pass([](std::int32_t v) { return fmt::format("{:15}", v); }); };
  formatter_against_int(state, amount, count);
}
BENCHMARK(bm_fmt_format_field)->Name("fmt_format_field");

void bm_fmt_compiled(benchmark::State& state) {
  auto amount = [] {
    format_pass(
        [](std::int32_t v) { return fmt::format(FMT_COMPILE("{}"), cents::from_count(v)); });
  };
  auto count = [] {
    format_pass([](std::int32_t v) { return fmt::format(FMT_COMPILE("{}"), v); });
  };
  formatter_against_int(state, amount, count);
}
BENCHMARK(bm_fmt_compiled)->Name("fmt_compiled");

void bm_fmt_compiled_field(benchmark::State& state) {
  auto amount = [] {
    format_pass(
        [](std::int32_t v) { return fmt::format(FMT_COMPILE("{:15.4}"), cents::from_count(v)); });
  };
  auto count = [] {
    format_pass([](std::int32_t v) { return fmt::format(FMT_COMPILE("{:15}"), v); });
  };
  formatter_against_int(state, amount, count);
}
BENCHMARK(bm_fmt_compiled_field)->Name("fmt_compiled_field");

}  // namespace

int main(int argc, char** argv) {
  amounts();
  ready_lines();
  grid_amounts();
  return cb::run_benchmarks(argc, argv);
}
