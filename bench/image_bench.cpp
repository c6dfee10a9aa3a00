// set_image_decimal for the money program's field (Fore 10, Aft 4, Exp 0, Scale 2) against
// std::to_chars and {fmt}'s compiled formatting of the same int32 and snprintf("%15.4f") of
// the same amount as a double, interleaved in one loop; a general layout beside it; and the
// public paths to the image at the money type's layout against the same peers.
#include <benchmark/benchmark.h>
#include <fmt/compile.h>
#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <coinfold/conversions/internal/img_dec.h>
#include <coinfold/decimal/decimal_aux.h>
#include <coinfold/money/dollars.h>
#include <coinfold/money/fmt.h>
#include "bench/bench_support.h"

namespace {

using coinfold::decimal::set_image_decimal;
namespace cb = coinfold::bench;
namespace money = coinfold::money;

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
  run.run();
  run.report();
  cb::expect_no_allocation(state, run, {0});
}
BENCHMARK(bm_money_field)->Name("money_field");

// The public paths at the money type's own layout (dollars: Fore 7, Aft 2, Scale 2): puts_dec
// into a 10-character field, to_string, and the {fmt} formatter with a run-time and a compiled
// format, beside the internal image call, std::to_chars and {fmt}'s compiled formatting of the
// same count. The amounts are the dollars' own, 0 .. 100 000.00.
const std::vector<money::dollars>& dollar_amounts() {
  static const std::vector<money::dollars> a = [] {
    std::vector<money::dollars> v;
    for (std::int32_t x : amounts()) v.push_back(money::dollars::from_count(x < 0 ? -x : x));
    return v;
  }();
  return a;
}

constexpr int money_width = 10;
char text_out[64];
std::string string_out;

void puts_dec_pass() {
  for (money::dollars d : dollar_amounts()) {
    coinfold::decimal::puts_dec(std::span<char>(text_out, money_width), d.count(), 2, 0, 2);
    benchmark::DoNotOptimize(text_out);
    benchmark::ClobberMemory();
  }
}

void to_string_pass() {
  for (money::dollars d : dollar_amounts()) {
    string_out = to_string(d);
    benchmark::DoNotOptimize(string_out.data());
    benchmark::ClobberMemory();
  }
}

void formatter_pass() {
  for (money::dollars d : dollar_amounts()) {
    fmt::format_to(text_out, "{}", d);
    benchmark::DoNotOptimize(text_out);
    benchmark::ClobberMemory();
  }
}

void formatter_compiled_pass() {
  for (money::dollars d : dollar_amounts()) {
    fmt::format_to(text_out, FMT_COMPILE("{}"), d);
    benchmark::DoNotOptimize(text_out);
    benchmark::ClobberMemory();
  }
}

void image_money_pass() {
  for (money::dollars d : dollar_amounts()) {
    int p = 0;
    set_image_decimal(d.count(), text_out, p, 2, 7, 2, 0);
    benchmark::DoNotOptimize(text_out);
    benchmark::ClobberMemory();
  }
}

// The same call with the layout known only at run time, as a public path has it.
struct layout {
  int scale, fore, aft, exp;
};
volatile layout money_layout = {2, 7, 2, 0};

void image_run_time_pass() {
  const int scale = money_layout.scale, fore = money_layout.fore, aft = money_layout.aft,
            exp = money_layout.exp;
  for (money::dollars d : dollar_amounts()) {
    int p = 0;
    set_image_decimal(d.count(), text_out, p, scale, fore, aft, exp);
    benchmark::DoNotOptimize(text_out);
    benchmark::ClobberMemory();
  }
}

void count_to_chars_pass() {
  for (money::dollars d : dollar_amounts()) {
    std::to_chars(text_out, text_out + 64, d.count());
    benchmark::DoNotOptimize(text_out);
    benchmark::ClobberMemory();
  }
}

void count_fmt_pass() {
  for (money::dollars d : dollar_amounts()) {
    fmt::format_to(text_out, FMT_COMPILE("{}"), d.count());
    benchmark::DoNotOptimize(text_out);
    benchmark::ClobberMemory();
  }
}

// {fmt}'s run-time format of the count: the floor of the formatter's run-time path, which
// any type's formatting goes through.
void count_fmt_run_time_pass() {
  for (money::dollars d : dollar_amounts()) {
    fmt::format_to(text_out, "{}", d.count());
    benchmark::DoNotOptimize(text_out);
    benchmark::ClobberMemory();
  }
}

// Every public path gives printf's text of the amount (the formatter's "{}" without the
// leading blanks), and the peers the count's digits.
bool public_paths_agree() {
  bool same = true;
  for (money::dollars d : dollar_amounts()) {
    char want[32];
    std::snprintf(want, sizeof want, "%10.2f", d.count() / 100.0);
    char want_trimmed[32];
    std::snprintf(want_trimmed, sizeof want_trimmed, "%.2f", d.count() / 100.0);
    char puts[money_width];
    coinfold::decimal::puts_dec(std::span<char>(puts, money_width), d.count(), 2, 0, 2);
    char formatted[32];
    char* const end = fmt::format_to(formatted, "{}", d);
    char* const compiled_end = fmt::format_to(formatted + 16, FMT_COMPILE("{}"), d);
    int p = 0;
    char image[32];
    set_image_decimal(d.count(), image, p, 2, 7, 2, 0);
    char digits[16];
    char* const digits_end = std::to_chars(digits, digits + 16, d.count()).ptr;
    char fmt_digits[16];
    char* const fmt_end = fmt::format_to(fmt_digits, FMT_COMPILE("{}"), d.count());
    const std::string w(want);
    const std::string t(want_trimmed);
    if (std::string(puts, money_width) != w || to_string(d) != w ||
        std::string(formatted, end) != t || std::string(formatted + 16, compiled_end) != t ||
        std::string(image, static_cast<std::size_t>(p)) != w ||
        std::string(digits, digits_end) != std::to_string(d.count()) ||
        std::string(fmt_digits, fmt_end) != std::to_string(d.count())) {
      std::fprintf(stderr, "%d: the paths disagree with \"%s\"\n", d.count(), want);
      same = false;
    }
  }
  return same;
}

void bm_money_public(benchmark::State& state) {
  if (!public_paths_agree()) {
    state.SkipWithError("a public path disagrees with printf");
    return;
  }
  cb::interleaved run(state,
                      {{"puts_dec", [](void*) { puts_dec_pass(); }, nullptr},
                       {"to_string", [](void*) { to_string_pass(); }, nullptr},
                       {"formatter", [](void*) { formatter_pass(); }, nullptr},
                       {"formatter_compiled", [](void*) { formatter_compiled_pass(); }, nullptr},
                       {"image", [](void*) { image_money_pass(); }, nullptr},
                       {"image_run_time", [](void*) { image_run_time_pass(); }, nullptr},
                       {"to_chars", [](void*) { count_to_chars_pass(); }, nullptr},
                       {"fmt_compile", [](void*) { count_fmt_pass(); }, nullptr},
                       {"fmt_run_time", [](void*) { count_fmt_run_time_pass(); }, nullptr}},
                      static_cast<double>(dollar_amounts().size()));
  run.run();
  run.report();
  cb::expect_no_allocation(state, run, {0, 1, 2, 3, 4, 5});
}
BENCHMARK(bm_money_public)->Name("money_public");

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
  dollar_amounts();  // built before any allocation is counted
  return cb::run_benchmarks(argc, argv);
}
