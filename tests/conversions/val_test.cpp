#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <coinfold/conversions/internal/exn_llf.h>
#include <coinfold/conversions/internal/plain_literal.h>
#include <coinfold/conversions/internal/val_dec.h>
#include <coinfold/conversions/internal/val_lld.h>
#include <coinfold/conversions/internal/val_real.h>
#include <coinfold/conversions/internal/val_util.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/internal/float_control.h>
#include "tests/support/failure.h"

namespace coinfold::decimal {
namespace {

constexpr int last = -1;  // max: the last index of the text

int max_of(std::string_view s, int max) {
  return max == last ? static_cast<int>(s.size()) - 1 : max;
}

using coinfold::testing::expect_failure;

// Expected values in the scanners' own arithmetic.
using F = extended;

// 10^k, exact up to 10^27.
F ten(int k) {
  F r = 1;
  while (k-- > 0) r = r * F(10);
  return r;
}

// 2^k, exact up to 2^16383.
F two_to(int k) {
  F r = 1;
  while (k-- > 0) r = r * F(2);
  return r;
}

F infinity() {
#if defined(COINFOLD_HOST_X87) && !defined(COINFOLD_SOFT_EXTENDED)
  return std::numeric_limits<long double>::infinity();
#else
  return soft_extended::infinity();
#endif
}

bool is_nan(F v) {
  using std::isnan;
  return isnan(v);
}

bool sign_bit(F v) {
  using std::signbit;
  return signbit(v);
}

// The extended steps alone in the arithmetic G, with the range checks of both
// widths.
template <class G>
std::int64_t extended_steps(G v, std::int32_t scale, bool wide) {
  const G w = scaled_value(v, scale);
  if (wide) {
    constexpr std::uint64_t two_to_63 = std::uint64_t{1} << 63;
    if (!(w >= -G(two_to_63) && w < G(two_to_63))) runtime::rcheck_04("s-vallld", 57);
  } else if (!(w > G(-2147483649LL) && w < G(2147483648LL))) {
    runtime::rcheck_04("s-valdec", 57);
  }
  return static_cast<std::int64_t>(w);
}

// One scan: its value, or the message of its constraint_error, and where it
// left the position cell.
struct outcome {
  bool ok = false;
  std::int64_t value = 0;
  std::string message;
  int p = 0;
};

std::string describe(const outcome& o) {
  return (o.ok ? std::to_string(o.value) : o.message) + " at " + std::to_string(o.p);
}

template <class Fn>
outcome run(Fn&& fn, int p) {
  outcome o;
  o.p = p;
  try {
    o.value = fn(o.p);
    o.ok = true;
  } catch (const runtime::failure& f) {
    EXPECT_EQ(f.id(), &runtime::constraint_error) << f.what();
    o.message = runtime::exception_message(runtime::current_occurrence());
  }
  return o;
}

outcome scan32(std::string_view s, int p, int max, int scale) {
  return run([&](int& q) { return scan_decimal(s, q, max, scale); }, p);
}

outcome scan64(std::string_view s, int p, int max, int scale) {
  return run([&](int& q) { return scan_long_long_decimal(s, q, max, scale); }, p);
}

// The extended steps alone, without the integer path for plain literals.
outcome reference(std::string_view s, int p, int max, int scale, bool wide) {
  return run([&](int& q) { return extended_steps(scan_real(s, q, max), scale, wide); }, p);
}

struct scan_case {
  std::string_view text;
  std::int64_t value;
  const char* message;  // null when the scan gives value
  int p_after;
  int scale = 2;
  int max = last;
  int p = 0;
};

// Cases whose result fits 32 bits; each holds for both widths.
const scan_case scan_cases[] = {
    {"3000.00", 300000, nullptr, 7},
    {"3000", 300000, nullptr, 4},
    {"3.0E3", 300000, nullptr, 5},
    {"  +3_000.00", 300000, nullptr, 11},
    {"16#BB8#", 300000, nullptr, 7},
    {"2#1011_1011_1000#", 300000, nullptr, 17},
    {"16:bb8:", 300000, nullptr, 7},
    {".5", 50, nullptr, 2},
    {"5.", 500, nullptr, 2},
    {"5.x", 500, nullptr, 2},
    {"-.5", -50, nullptr, 3},
    {"1.5E-1", 15, nullptr, 6},
    {"1.5Ex", 150, nullptr, 3},
    {"1.5E", 150, nullptr, 3},
    {"1.5E+", 150, nullptr, 3},
    {"1.5E-", 150, nullptr, 3},
    {"1e2", 10000, nullptr, 3},
    {"1E+5", 10000000, nullptr, 4},
    {"12E-1_0", 0, nullptr, 7},
    {"1.50000", 150, nullptr, 7},
    {"0.005", 1, nullptr, 5},
    {"-0.005", -1, nullptr, 6},
    {"0.295", 29, nullptr, 5},
    {"0.07", 7, nullptr, 4},
    {"-0.0", 0, nullptr, 4},
    {"1.2.3", 120, nullptr, 3},
    {"3000.00abc", 300000, nullptr, 7},
    {"   7 ", 700, nullptr, 4},
    {"16#", 1600, nullptr, 2},
    {"16#.8#", 50, nullptr, 6},
    {"16#8.#", 800, nullptr, 6},
    {"16#A#E2", 256000, nullptr, 7},
    {"10#12#E1", 12000, nullptr, 8},
    {"8#.04#", 6, nullptr, 6},
    {"21474836.47", 2147483647, nullptr, 11},
    {"-21474836.48", -2147483648, nullptr, 12},
    {"12.5", 13, nullptr, 4, 0},
    {"-12.5", -13, nullptr, 5, 0},
    {"12345", 123, nullptr, 5, -2},
    {"1E-2", 1, nullptr, 4},
    {"0.00000000000000000000000000001E29", 100, nullptr, 34},
    {"1.234", 1234, nullptr, 5, 3},
    // The position cell after each failure.
    {"1__0", 0, "s-valuti:326 explicit raise", 2},
    {"1_", 0, "s-valuti:311 explicit raise", 2},
    {"1_.5", 0, "s-valuti:326 explicit raise", 2},
    {"1E1_", 0, "s-valuti:311 explicit raise", 4},
    {"1E1__0", 0, "s-valuti:326 explicit raise", 4},
    {"17#1#", 0, "s-valrea:363 explicit raise", 5},
    {"8#9#", 0, "s-valrea:363 explicit raise", 4},
    {"1#0#", 0, "s-valrea:363 explicit raise", 4},
    {"8#9#E1x", 0, "s-valrea:363 explicit raise", 6},
    {"16#F", 0, "s-valrea:272 explicit raise", 0},
    {"  16#.", 0, "s-valrea:224 explicit raise", 2},
    {"16#G#", 0, "s-valrea:238 explicit raise", 0},
    {"16#BB8:", 0, "s-valrea:238 explicit raise", 0},
    {"16#1..2#", 0, "s-valrea:238 explicit raise", 0},
    {" 16#8.", 0, "s-valrea:287 explicit raise", 1},
    {"16#1_#", 0, "s-valuti:326 explicit raise", 5},
    {"16#1_", 0, "s-valuti:311 explicit raise", 5},
    {"-", 0, "s-valuti:248 explicit raise", 0},
    {"  +", 0, "s-valuti:259 explicit raise", 2},
    {"   ", 0, "s-valuti:234 explicit raise", 3},
    {"abc", 0, "s-valrea:186 explicit raise", 0},
    {"  -x", 0, "s-valrea:186 explicit raise", 2},
    {".", 0, "s-valrea:186 explicit raise", 0},
    {".E1", 0, "s-valrea:186 explicit raise", 0},
    {"\t1", 0, "s-valrea:186 explicit raise", 0},
    {"--1", 0, "s-valrea:186 explicit raise", 0},
    // A limit before the end: nothing past it is read.
    {"3000.00xyz", 300000, nullptr, 7, 2, 6},
    {"1.5E3", 150, nullptr, 3, 2, 3},
    {"12345", 1200, nullptr, 2, 2, 1},
    {"16#BB8#", 0, "s-valrea:272 explicit raise", 0, 2, 5},
    {"16#7", 1600, nullptr, 2, 2, 2},
    {"1_0", 0, "s-valuti:311 explicit raise", 2, 2, 1},
    {"  5", 0, "s-valuti:234 explicit raise", 2, 2, 1},
    {"-5", 0, "s-valuti:248 explicit raise", 0, 2, 0},
    // A start inside the text, and a start past the limit.
    {"ab 4.25", 425, nullptr, 7, 2, last, 2},
    {"12", 0, "s-valuti:224 explicit raise", 2, 2, last, 2},
    {"12", 0, "s-valuti:224 explicit raise", 1, 2, 0, 1},
    {"", 0, "s-valuti:224 explicit raise", 0},
};

void check(const outcome& got, const scan_case& c) {
  if (c.message) {
    EXPECT_FALSE(got.ok) << describe(got);
    EXPECT_EQ(got.message, c.message);
  } else {
    EXPECT_TRUE(got.ok) << describe(got);
    EXPECT_EQ(got.value, c.value);
  }
  EXPECT_EQ(got.p, c.p_after);
}

TEST(ScanDecimal, Cases) {
  for (const scan_case& c : scan_cases) {
    SCOPED_TRACE(::testing::Message()
                 << '"' << c.text << "\" scale " << c.scale << " max " << c.max << " p " << c.p);
    const int max = max_of(c.text, c.max);
    check(scan32(c.text, c.p, max, c.scale), c);
    check(scan64(c.text, c.p, max, c.scale), c);
  }
}

// A result the width cannot hold, an infinity and a NaN all fail after the
// whole literal has been read.
TEST(ScanDecimal, OutOfRange) {
  struct range_case {
    std::string_view text;
    int scale;
  };
  const range_case cases[] = {
      {"1E5000", 2},  {"16#0#E99999", 2},     {"99999999999", 2},
      {"0", 5000},    {"21474836.48", 2},     {"-21474836.49", 2},
      {"1E99999", 2}, {"-1E999999999999", 2}, {"99999999999999999999999999999", 0},
  };
  for (const range_case& c : cases) {
    SCOPED_TRACE(c.text);
    const int max = max_of(c.text, last);
    outcome got = scan32(c.text, 0, max, c.scale);
    EXPECT_FALSE(got.ok) << describe(got);
    EXPECT_EQ(got.message, "s-valdec:57 explicit raise");
    EXPECT_EQ(got.p, max + 1);
  }
  for (std::string_view text :
       {"1E5000", "16#0#E99999", "9223372036854775808", "-9223372036854775809", "1E19"}) {
    SCOPED_TRACE(text);
    const int max = max_of(text, last);
    outcome got = scan64(text, 0, max, 0);
    EXPECT_FALSE(got.ok) << describe(got);
    EXPECT_EQ(got.message, "s-vallld:57 explicit raise");
    EXPECT_EQ(got.p, max + 1);
  }
  expect_failure([] { value_decimal("  1E20 ", 2); }, &runtime::constraint_error,
                 "s-valdec:57 explicit raise");
  expect_failure([] { value_long_long_decimal("1E5000", 2); }, &runtime::constraint_error,
                 "s-vallld:57 explicit raise");
}

TEST(ScanLongLongDecimal, EdgesOfTheRange) {
  const struct {
    std::string_view text;
    int scale;
    std::int64_t value;
  } cases[] = {
      {"9223372036854775807", 0, std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", 0, std::numeric_limits<std::int64_t>::min()},
      {"1152921504606846976", 0, 1152921504606846976},  // 2^60
      {"1152921504606846977", 0, 1152921504606846977},
      {"11529215046068469.77", 2, 1152921504606846977},
      {"-2147483649", 0, -2147483649},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const int max = max_of(c.text, last);
    outcome got = scan64(c.text, 0, max, c.scale);
    EXPECT_TRUE(got.ok) << describe(got);
    EXPECT_EQ(got.value, c.value);
    EXPECT_EQ(got.p, max + 1);
  }
}

TEST(ValueDecimal, WholeString) {
  EXPECT_EQ(value_decimal("  3000.00  ", 2), 300000);
  EXPECT_EQ(value_long_long_decimal("  3000.00  ", 2), 300000);
  EXPECT_EQ(value_decimal("16#BB8#", 2), 300000);
  EXPECT_EQ(value_decimal("-1.5E1", 0), -15);
  for (auto value : {+[](std::string_view s) { return std::int64_t{value_decimal(s, 2)}; },
                     +[](std::string_view s) { return value_long_long_decimal(s, 2); }}) {
    expect_failure([&] { value("3000.00x"); }, &runtime::constraint_error,
                   "s-valuti:277 explicit raise");
    expect_failure([&] { value("1.5E"); }, &runtime::constraint_error,
                   "s-valuti:277 explicit raise");
    // The trailing check comes before the range check.
    expect_failure([&] { value("1E20 x"); }, &runtime::constraint_error,
                   "s-valuti:277 explicit raise");
    expect_failure([&] { value(""); }, &runtime::constraint_error, "s-valuti:224 explicit raise");
    expect_failure([&] { value("   "); }, &runtime::constraint_error,
                   "s-valuti:234 explicit raise");
    expect_failure([&] { value(" 17#1# "); }, &runtime::constraint_error,
                   "s-valrea:363 explicit raise");
  }
}

TEST(ScanReal, Values) {
  EXPECT_EQ(value_real("1.50000"), value_real("1.5"));
  EXPECT_EQ(value_real("0.1"), F(1) / F(10));
  EXPECT_EQ(value_real("16#.8#"), F(1) / F(2));
  EXPECT_EQ(value_real("2#1#E3"), F(8));
  EXPECT_EQ(value_real("16#1#E-1"), F(1) / F(16));
  EXPECT_EQ(value_real("1E27"), ten(27));
  EXPECT_TRUE(sign_bit(value_real("-0.0")));
  EXPECT_FALSE(sign_bit(value_real("0.0")));
  EXPECT_EQ(value_real("1E99999999999"), infinity());
  EXPECT_EQ(value_real("1E-99999999999"), F(0));
  EXPECT_EQ(value_real(std::string(5000, '9')), infinity());
  EXPECT_TRUE(is_nan(value_real("16#0#E99999")));
}

// Each step rounds to the extended format on its own.
TEST(ScanReal, EveryStepRounds) {
  // 2^63 + 1 is exact; times 10 it rounds down by 2, and the 3 added then
  // rounds down again. One rounding of 10 (2^63 + 1) + 3 would give ...096.
  EXPECT_EQ(value_real("92233720368547758093"), F(std::uint64_t{1} << 63) * F(10) + F(8));
  // 2^64 + 1 is a tie and goes to the even 2^64.
  EXPECT_EQ(value_real("18446744073709551617"), two_to(64));
  // Exponents beyond 22 go in steps of 10^22.
  EXPECT_EQ(value_real("1E50"), ten(22) * ten(22) * ten(6));
  EXPECT_EQ(value_real("1E-50"), F(1) / ten(22) / ten(22) / ten(6));
  EXPECT_EQ(value_real("3.0E-45"), F(3) / ten(22) / ten(22) / ten(1));
  // Zeros after the point are applied, in steps, only before a later digit.
  EXPECT_EQ(value_real("0." + std::string(29, '0') + "7"), F(7) / ten(22) / ten(8));
}

TEST(ExnLongLongFloat, Powers) {
  EXPECT_EQ(exn_long_long_float(F(10), 0), F(1));
  EXPECT_EQ(exn_long_long_float(F(0), 0), F(1));
  EXPECT_EQ(exn_long_long_float(F(3), 5), F(243));
  EXPECT_EQ(exn_long_long_float(F(-2), 3), F(-8));
  EXPECT_EQ(exn_long_long_float(F(2), -3), F(1) / F(8));
  EXPECT_EQ(exn_long_long_float(F(10), -1), F(1) / F(10));
  EXPECT_EQ(exn_long_long_float(F(10), 27), ten(27));
  EXPECT_EQ(exn_long_long_float(F(2), 16383), two_to(16383));
  EXPECT_EQ(exn_long_long_float(F(2), 16384), infinity());
  EXPECT_EQ(exn_long_long_float(F(2), std::numeric_limits<std::int32_t>::min()), F(0));
  EXPECT_EQ(exn_long_long_float(F(2), std::numeric_limits<std::int32_t>::max()), infinity());
}

TEST(ScanSign, Cases) {
  const struct {
    std::string_view text;
    int p;
    int max;
    bool minus;
    int start;
    int p_after;
  } cases[] = {
      {"-1", 0, last, true, 0, 1},   {"  +1", 0, last, false, 2, 3}, {"7", 0, last, false, 0, 0},
      {"x -1", 1, last, true, 2, 3}, {"  -1x", 0, 3, true, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int p = c.p;
    int start = -1;
    EXPECT_EQ(scan_sign(c.text, p, max_of(c.text, c.max), start), c.minus);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(p, c.p_after);
  }
}

TEST(ScanExponent, Cases) {
  const struct {
    std::string_view text;
    bool real;
    int value;
    int p_after;
  } cases[] = {
      {"E5", true, 5, 2},
      {"e+12x", true, 12, 4},
      {"E-5", true, -5, 3},
      {"E-5", false, 0, 0},
      {"E1_000", true, 1000, 6},
      {"E", true, 0, 0},
      {"E+", true, 0, 0},
      {"Ex", true, 0, 0},
      {"x1", true, 0, 0},
      {"E2147483639", true, 2147483639, 11},
      {"E21474836399", true, 2147483639, 12},
      {"E-21474836399", true, -2147483639, 13},
      {"E2147483647", true, 214748364, 11},
      {"E99999999999", true, 999999999, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int p = 0;
    EXPECT_EQ(scan_exponent(c.text, p, max_of(c.text, last), c.real), c.value);
    EXPECT_EQ(p, c.p_after);
  }
}

TEST(ScanUnderscore, Cases) {
  int p = 0;
  EXPECT_EQ(scan_underscore("1_2", 1, p, 2, false), 2);
  EXPECT_EQ(scan_underscore("1_b", 1, p, 2, true), 2);
  EXPECT_EQ(p, 0);
  expect_failure([&] { scan_underscore("1_b", 1, p, 2, false); }, &runtime::constraint_error,
                 "s-valuti:326 explicit raise");
  EXPECT_EQ(p, 2);
  expect_failure([&] { scan_underscore("1_G", 1, p, 2, true); }, &runtime::constraint_error,
                 "s-valuti:326 explicit raise");
  expect_failure([&] { scan_underscore("1_2", 1, p, 1, false); }, &runtime::constraint_error,
                 "s-valuti:311 explicit raise");
  EXPECT_EQ(p, 2);
}

TEST(ScanTrailingBlanks, Cases) {
  scan_trailing_blanks("1  ", 1);
  scan_trailing_blanks("1", 1);
  expect_failure([] { scan_trailing_blanks("1 x", 1); }, &runtime::constraint_error,
                 "s-valuti:277 explicit raise");
  expect_failure([] { scan_trailing_blanks("1 \t", 1); }, &runtime::constraint_error,
                 "s-valuti:277 explicit raise");
}

// Whatever control word the caller left, the scan sets its own (where there
// is no x87 the word is only kept, and the values are the same).
class FloatControl : public ::testing::Test {
 protected:
  static constexpr std::uint16_t reset_word = 0x037F;
  // 53-bit precision, rounding toward zero.
  static constexpr std::uint16_t other_word = 0x0E7F;
  void TearDown() override { runtime::set_float_control(reset_word); }
};

TEST_F(FloatControl, ScanRealResetsIt) {
  runtime::set_float_control(other_word);
  ASSERT_EQ(runtime::float_control(), other_word);
  const F v = value_real("0.1");
  EXPECT_EQ(runtime::float_control(), reset_word);
  EXPECT_EQ(v, F(1) / F(10));
}

TEST_F(FloatControl, ScanDecimalResetsIt) {
  for (std::string_view text : {"1234.56", "0.295", "1234.56E0"}) {
    SCOPED_TRACE(text);
    const outcome before = scan32(text, 0, max_of(text, last), 2);
    runtime::set_float_control(other_word);
    const outcome after = scan32(text, 0, max_of(text, last), 2);
    EXPECT_EQ(runtime::float_control(), reset_word);
    EXPECT_EQ(describe(after), describe(before));
  }
}

// Plain literals take an integer path; it must give what the extended steps
// give, most of all where they could part: near the limits of each width, at
// 2^60 where the integer path ends, with long runs of digits, leading and
// trailing zeros, and with more places than the scale.
class PlainAgreement : public ::testing::Test {
 protected:
  void expect_agree(const std::string& text, int scale) {
    const int max = static_cast<int>(text.size()) - 1;
    const outcome r32 = reference(text, 0, max, scale, false);
    const outcome r64 = reference(text, 0, max, scale, true);
    const outcome g32 = scan32(text, 0, max, scale);
    const outcome g64 = scan64(text, 0, max, scale);
    if (describe(g32) != describe(r32) || describe(g64) != describe(r64)) {
      ADD_FAILURE() << '"' << text << "\" scale " << scale << ": 32-bit " << describe(g32) << " vs "
                    << describe(r32) << ", 64-bit " << describe(g64) << " vs " << describe(r64);
    }
    ++checked;
  }
  // The text in a block of exactly its size, so that the sanitizer build sees
  // any read past it, scanned from p under the limit max.
  void expect_agree_in_block(std::string_view text, int p, int max, int scale) {
    const auto block = std::make_unique<char[]>(text.size() + (text.empty() ? 1 : 0));
    std::memcpy(block.get(), text.data(), text.size());
    const std::string_view s(block.get(), text.size());
    const outcome r32 = reference(s, p, max, scale, false);
    const outcome r64 = reference(s, p, max, scale, true);
    const outcome g32 = scan32(s, p, max, scale);
    const outcome g64 = scan64(s, p, max, scale);
    if (describe(g32) != describe(r32) || describe(g64) != describe(r64)) {
      std::string shown;
      for (unsigned char c : text) {
        char hex[8];
        std::snprintf(hex, sizeof hex, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
        shown += hex;
      }
      ADD_FAILURE() << '"' << shown << "\" from " << p << " to " << max << " scale " << scale
                    << ": 32-bit " << describe(g32) << " vs " << describe(r32) << ", 64-bit "
                    << describe(g64) << " vs " << describe(r64);
    }
    ++checked;
  }
  int checked = 0;
};

std::string decimal_text(std::uint64_t n, int places) {
  std::string digits = std::to_string(n);
  if (places == 0) return digits;
  if (static_cast<int>(digits.size()) <= places) {
    digits.insert(0, places + 1 - digits.size(), '0');
  }
  digits.insert(digits.size() - places, 1, '.');
  return digits;
}

TEST_F(PlainAgreement, NearTheLimits) {
  const std::uint64_t centres[] = {0,
                                   1,
                                   2147483647,
                                   2147483648,
                                   2147483649,
                                   std::uint64_t{1} << 53,
                                   std::uint64_t{1} << 59,
                                   std::uint64_t{1} << 60,
                                   std::uint64_t{1} << 61,
                                   std::uint64_t{1} << 62,
                                   std::uint64_t{1} << 63,
                                   1000000000000000000,
                                   9999999999999999999u,
                                   18446744073709551615u};
  for (std::uint64_t c : centres) {
    for (int scale = 0; scale <= 19; ++scale) {
      for (std::uint64_t d = 0; d <= 40; ++d) {
        std::vector<std::uint64_t> near;
        if (d <= c) near.push_back(c - d);
        if (c + d >= c) near.push_back(c + d);
        for (std::uint64_t n : near) {
          for (int places : {0, scale / 2, scale}) {
            const std::string t = decimal_text(n, places);
            expect_agree(t, scale);
            expect_agree("-" + t, scale);
          }
        }
      }
    }
  }
  EXPECT_GT(checked, 10000);
}

TEST_F(PlainAgreement, RandomMoneyTexts) {
  std::mt19937_64 rng(20240531);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int i = 0; i < 200000; ++i) {
    std::string t(pick(0, 2), ' ');
    const int sign = pick(0, 3);
    if (sign == 1) t += '-';
    if (sign == 2) t += '+';
    const int whole = pick(0, 21);
    for (int k = 0; k < whole; ++k) t += static_cast<char>('0' + pick(0, 9));
    const int places = pick(whole == 0 ? 1 : -1, 20);
    if (places >= 0) {
      t += '.';
      // Zeros are more frequent than the other digits: runs of them are deferred.
      for (int k = 0; k < places; ++k) {
        t += static_cast<char>('0' + (pick(0, 2) == 0 ? 0 : pick(0, 9)));
      }
    }
    if (pick(0, 4) == 0) t += " x"[pick(0, 1)];
    expect_agree(t, pick(-1, 20));
  }
}

// Short literals are read a word at a time: every text of up to eight digits
// and points, under every limit from its start, at the scales where places
// fit, fall short and overflow.
TEST_F(PlainAgreement, EveryShortTextOfDigitsAndPoints) {
  constexpr std::string_view alphabet = "05.9";
  std::string t;
  for (std::size_t length = 1; length <= 8; ++length) {
    std::vector<std::size_t> at(length, 0);
    for (;;) {
      t.clear();
      for (std::size_t k : at) t += alphabet[k];
      const int last_index = static_cast<int>(length) - 1;
      for (int scale : {0, 2, 3}) {
        expect_agree_in_block(t, 0, last_index, scale);
        expect_agree_in_block(t, 0, last_index - 1, scale);
      }
      std::size_t k = 0;
      while (k < length && ++at[k] == alphabet.size()) at[k++] = 0;
      if (k == length) break;
    }
  }
  EXPECT_GT(checked, 100000);
}

// Texts with the bytes that border the digits ("/" and ":", and the digits
// with their top bit set), a NUL, signs, blanks, underscores, exponents and
// bases, from random starts under random limits, the limit often past the
// text.
TEST_F(PlainAgreement, RandomShortTextsUnderRandomLimits) {
  constexpr char bytes[] = {'0', '1',    '4',    '5',    '8',    '9',    '0', '9', '.',
                            '.', '-',    '+',    ' ',    '_',    'E',    'e', '#', ':',
                            '/', '\x00', '\x80', '\xB0', '\xB9', '\xFF', 'a', 'x'};
  std::mt19937_64 rng(20261220);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int i = 0; i < 300000; ++i) {
    const int length = pick(0, 12);
    std::string t;
    for (int k = 0; k < length; ++k) {
      // Mostly digits, so that many texts are literals.
      t += pick(0, 2) != 0 ? static_cast<char>('0' + pick(0, 9))
                           : bytes[pick(0, static_cast<int>(sizeof bytes) - 1)];
    }
    const int p = pick(0, 5) == 0 ? pick(-1, length) : 0;
    const int max = pick(0, 2) == 0 ? pick(-1, length + 2) : length - 1;
    expect_agree_in_block(t, p, max, pick(-1, 19));
  }
  EXPECT_EQ(checked, 300000);
}

// The one reader of plain numerals over every short text of digits, points,
// signs and the characters that continue a literal (up to six of them), and
// of digits and points alone (up to ten, past the eight of one word), each
// in a block of exactly its size, so that the sanitizer build sees a read
// past it. The word at a time gives what the loop gives; a numeral read
// before the end of its characters is decided: with one more character
// after them it is read the same (and so with any more).
TEST(PlainNumeral, OneReaderDecidesWhatItReads) {
  using plain::numeral_outcome;
  auto same = [](const plain::plain_numeral& a, const plain::plain_numeral& b) {
    return a.outcome == b.outcome && a.length == b.length &&
           (a.outcome == numeral_outcome::refused || (a.value == b.value && a.places == b.places &&
                                                      a.point == b.point && a.whole == b.whole));
  };
  int read = 0, at_end = 0;
  const struct {
    std::string_view alphabet;
    std::size_t longest;
  } sets[] = {{"07.-_e x", 6}, {"05.", 10}};
  for (const auto& set : sets) {
    for (std::size_t length = 0; length <= set.longest; ++length) {
      std::vector<std::size_t> at(length, 0);
      const auto block = std::make_unique<char[]>(length + 1);
      for (;;) {
        for (std::size_t k = 0; k < length; ++k) block[k] = set.alphabet[at[k]];
        const char* first = block.get();
        const std::string_view text(first, length);
        for (int scale : {0, 2, 18}) {
          const auto r = plain::read_plain_numeral(first, first + length, scale);
          if (!same(r, plain::read_plain_numeral_loop(first, first + length, scale)))
            ADD_FAILURE() << '"' << text << "\" scale " << scale
                          << ": the word and the loop differ";
          if (r.outcome == numeral_outcome::read) ++read;
          if (r.outcome == numeral_outcome::at_end) {
            ++at_end;
            EXPECT_EQ(r.length, length) << text;
          }
          if (length > 0) {
            const auto shorter = plain::read_plain_numeral(first, first + length - 1, scale);
            if (shorter.outcome == numeral_outcome::read && !same(shorter, r))
              ADD_FAILURE() << '"' << text << "\" scale " << scale << ": \""
                            << text.substr(0, length - 1) << "\" was read otherwise";
          }
        }
        std::size_t k = 0;
        while (k < length && ++at[k] == set.alphabet.size()) at[k++] = 0;
        if (k == length) break;
      }
    }
  }
  EXPECT_GT(read, 100000);
  EXPECT_GT(at_end, 10000);
}

// What the reader refuses, and what it reads, at the edges of its class.
TEST(PlainNumeral, Cases) {
  using plain::numeral_outcome;
  struct row {
    std::string_view text;
    int scale;
    numeral_outcome outcome;
    std::int64_t value;
    int end;
  };
  constexpr auto read = numeral_outcome::read, at_end = numeral_outcome::at_end,
                 refused = numeral_outcome::refused;
  const row rows[] = {
      {"1234.56\n", 2, read, 123456, 7},
      {"1234.56", 2, at_end, 123456, 7},
      {"-0.01;", 2, read, -1, 5},
      {"+.5 ", 2, read, 50, 3},
      {"5. ", 2, read, 500, 2},
      {"1.500000000000000000000 ", 2, read, 150, 23},
      {"000000000000000000000012.5 ", 1, read, 125, 26},
      {"1152921504606846976 ", 0, read, std::int64_t{1} << 60, 19},
      {"1152921504606846977 ", 0, refused, 0, 0},
      {"115292150460684697.7 ", 1, refused, 0, 0},
      {"1.005 ", 2, refused, 0, 0},
      {"1.5 ", -1, refused, 0, 0},
      {"1.5 ", 19, refused, 0, 0},
      {"1_000 ", 2, refused, 0, 0},
      {"1.5_0 ", 2, refused, 0, 0},
      {"16#FF# ", 0, refused, 0, 0},
      {"2:1: ", 0, refused, 0, 0},
      {"1e3 ", 0, refused, 0, 0},
      {"1.5E3 ", 2, refused, 0, 0},
      {"5.e3 ", 2, refused, 0, 0},
      {". ", 2, refused, 0, 0},
      {"- 1", 2, refused, 0, 0},
      {" 1", 2, refused, 0, 0},
      {"", 2, refused, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.text));
    const plain::plain_numeral got =
        plain::read_plain_numeral(r.text.data(), r.text.data() + r.text.size(), r.scale);
    EXPECT_EQ(got.outcome, r.outcome);
    if (r.outcome == refused) continue;
    EXPECT_EQ(got.value, r.value);
    EXPECT_EQ(got.length, static_cast<std::uint32_t>(r.end));
  }
}

// The shape reported with a numeral read, by the word and by the loop alike:
// the point, a digit before it, and the places with their trailing zeros.
TEST(PlainNumeral, ShapeOfWhatItReads) {
  struct row {
    std::string_view text;
    int scale;
    bool point;
    bool whole;
    int places;
  };
  const std::string many_zeros = "1." + std::string(300, '0') + " ";
  const row rows[] = {
      {"1234.56", 2, true, true, 2},
      {"1234.56\n", 2, true, true, 2},
      {"-0.01;", 2, true, true, 2},
      {"+.5 ", 2, true, false, 1},
      {".5", 2, true, false, 1},
      {"5. ", 2, true, true, 0},
      {"5.", 2, true, true, 0},
      {"1234", 2, false, true, 0},
      {"-7 ", 0, false, true, 0},
      {"1.500", 2, true, true, 3},
      {"1.500000000000000000000 ", 2, true, true, 21},
      {"12345678.9", 1, true, true, 1},
      {many_zeros, 2, true, true, 255},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.text.substr(0, 24)));
    const char* first = r.text.data();
    const char* last = first + r.text.size();
    for (const plain::plain_numeral& got : {plain::read_plain_numeral(first, last, r.scale),
                                            plain::read_plain_numeral_loop(first, last, r.scale)}) {
      ASSERT_NE(got.outcome, plain::numeral_outcome::refused);
      EXPECT_EQ(got.point, r.point);
      EXPECT_EQ(got.whole, r.whole);
      EXPECT_EQ(got.places, r.places);
    }
  }
}

}  // namespace
}  // namespace coinfold::decimal
