/*
 * Tests the software version of the 80-bit extended format by comparing exact bit patterns instead
 * of printed values. A table of known results and a set of comparisons and truncations run on
 * every host. On x86 the same operations are also run on the x87 unit, with random operands
 * weighted towards the edges, and each result must agree bit for bit. The operand source keeps the
 * last remembered value so that it can produce near neighbours of it, and the hardware fixture
 * sets the control word before each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include <coinfold/conversions/internal/soft_extended.h>

#if defined(__x86_64__) || defined(__i386__)
// The hardware half needs a long double in the x87 format and x87 inline assembly, so this one
// switch guards both the include and the tests.
#define COINFOLD_TEST_X87 1
#include <coinfold/runtime/internal/float_control.h>
#endif

namespace coinfold::decimal {
namespace {

using sx = soft_extended;

// Patterns are compared because == on the values would accept -0 for +0 and would reject a NaN
// that matches exactly.
struct bits {
  std::uint16_t se;
  std::uint64_t m;
  friend bool operator==(const bits&, const bits&) = default;
};

bits bits_of(sx v) {
  return {v.sign_exponent(), v.significand()};
}

// Gives sign and exponent, then the significand, in hexadecimal: 1 is "3FFF:8000000000000000".
std::string show(bits b) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04X:%016llX", static_cast<unsigned>(b.se),
                static_cast<unsigned long long>(b.m));
  return buf;
}

sx of(std::uint16_t se, std::uint64_t m) {
  return sx::from_bits(se, m);
}

// The integer bit, which this format stores explicitly: set in normal numbers, clear in denormals.
// An infinity has exponent field 0x7FFF and just this bit.
constexpr std::uint64_t top = std::uint64_t{1} << 63;

// Known results, on every host.
TEST(SoftExtended, Table) {
  const sx min_denormal = of(0, 1);
  const sx max_finite = of(0x7FFE, ~std::uint64_t{0});
  const sx min_normal = of(1, top);
  // The exponent field is biased by 0x3FFF. 1 / 3 is 1.33 times 2^-2, hence 0x3FFD, and its
  // repeating A digits round up to a final B. At 2^64 the last unit is worth 2, so 2^64 + 3 lies
  // halfway between + 2 and + 4 and goes to the even significand, top + 2.
  const struct {
    const char* label;
    sx got;
    bits want;
  } rows[] = {
      {"1 from an int", sx(1), {0x3FFF, top}},
      {"-1 from an int", sx(-1), {0xBFFF, top}},
      {"0 from an int is +0", sx(0), {0, 0}},
      {"most negative int64", sx(INT64_MIN), {0xC03E, top}},
      {"largest uint64", sx(UINT64_MAX), {0x403E, ~std::uint64_t{0}}},
      {"1 / 3", sx(1) / sx(3), {0x3FFD, 0xAAAAAAAAAAAAAAABull}},
      {"2 / 3", sx(2) / sx(3), {0x3FFE, 0xAAAAAAAAAAAAAAABull}},
      {"1 / 10", sx(1) / sx(10), {0x3FFB, 0xCCCCCCCCCCCCCCCDull}},
      {"(2^64 - 1) + 1 carries", sx(UINT64_MAX) + sx(1), {0x403F, top}},
      {"2^64 + 1 ties to even 2^64", sx(top) * 2 + sx(1), {0x403F, top}},
      {"2^64 + 3 ties to even 2^64 + 4", sx(top) * 2 + sx(3), {0x403F, top + 2}},
      {"(2^63 + 1) * 10 rounds down", sx(top + 1) * 10, {0x4041, 0xA000000000000001ull}},
      {"x - x is +0", sx(5) - sx(5), {0, 0}},
      {"-0 + -0 is -0", -sx(0) + -sx(0), {0x8000, 0}},
      {"-0 + +0 is +0", -sx(0) + sx(0), {0, 0}},
      {"-0 * 5 is -0", -sx(0) * 5, {0x8000, 0}},
      {"max * 2 overflows", max_finite * 2, {0x7FFF, top}},
      {"-max - max overflows", -max_finite - max_finite, {0xFFFF, top}},
      {"max + its last unit rounds up", max_finite + of(0x7FBE, top), {0x7FFF, top}},
      {"min normal / 2 is a denormal", min_normal / 2, {0, top >> 1}},
      {"min denormal / 2 ties to even 0", min_denormal / 2, {0, 0}},
      {"3 min denormal / 2 ties to even 2", of(0, 3) / 2, {0, 2}},
      {"min denormal * 0.75 rounds up", min_denormal * (sx(3) / 4), {0, 1}},
      {"denormal + denormal becomes normal", of(0, top >> 1) + of(0, top >> 1), {1, top}},
      {"rounding a denormal up to the normals", of(0, top - 1) * of(0x3FFF, top | 1), {1, top}},
      {"1 / 0 is +inf", sx(1) / sx(0), {0x7FFF, top}},
      {"-1 / 0 is -inf", sx(-1) / sx(0), {0xFFFF, top}},
      {"1 / inf is +0", sx(1) / sx::infinity(), {0, 0}},
      {"0 * inf is the indefinite", sx(0) * sx::infinity(), {0xFFFF, 0xC000000000000000ull}},
      {"inf - inf is the indefinite",
       sx::infinity() - sx::infinity(),
       {0xFFFF, 0xC000000000000000ull}},
      {"0 / 0 is the indefinite", sx(0) / sx(0), {0xFFFF, 0xC000000000000000ull}},
      {"-indefinite", -sx::indefinite(), {0x7FFF, 0xC000000000000000ull}},
      {"a signalling NaN comes out quiet",
       of(0x7FFF, top | 1) + sx(1),
       {0x7FFF, 0xC000000000000001ull}},
      {"the larger NaN significand wins",
       of(0x7FFF, 0xC000000000000005ull) * of(0xFFFF, 0xC000000000000009ull),
       {0xFFFF, 0xC000000000000009ull}},
      {"1e22 exact", sx(1000000000000) * sx(10000000000), {0x4048, 0x878678326EAC9000ull}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // Comparing the shown text makes a failure print both patterns in readable form.
    EXPECT_EQ(show(bits_of(row.got)), show(row.want));
  }
}

TEST(SoftExtended, ComparisonsAndTruncation) {
  // A NaN is unordered, so every comparison below, including with itself, must be false.
  const sx nan = sx::indefinite();
  EXPECT_TRUE(sx(0) == -sx(0));
  EXPECT_FALSE(sx(0) < -sx(0));
  EXPECT_TRUE(-sx(1) < sx(0));
  EXPECT_TRUE(of(0, 1) > sx(0));
  EXPECT_TRUE(-of(0, 1) < -sx(0));
  // The smallest normal against the largest denormal, two adjacent values on either side of the
  // exponent field's change from 0 to 1.
  EXPECT_TRUE(of(1, top) > of(0, ~std::uint64_t{0} >> 1));
  EXPECT_FALSE(nan == nan);
  EXPECT_FALSE(nan < sx(1) || nan > sx(1) || nan <= sx(1) || nan >= sx(1));
  EXPECT_TRUE(sx::infinity() > sx(UINT64_MAX));
  // Conversion to an integer drops the fraction towards zero, so 3.5 gives 3 and -3.5 gives -3,
  // not -4.
  EXPECT_EQ(static_cast<std::int64_t>(sx(7) / 2), 3);
  EXPECT_EQ(static_cast<std::int64_t>(sx(-7) / 2), -3);
  EXPECT_EQ(static_cast<std::int64_t>(sx(1) / 3), 0);
  EXPECT_EQ(static_cast<std::int64_t>(sx(INT64_MAX)), INT64_MAX);
  // 2^63 does not fit, and the result is INT64_MIN, the value x87 stores for an invalid
  // conversion. NaN and infinity give the same below, while INT64_MIN itself converts to it
  // exactly.
  EXPECT_EQ(static_cast<std::int64_t>(sx(top)), INT64_MIN);
  EXPECT_EQ(static_cast<std::int64_t>(sx(INT64_MIN)), INT64_MIN);
  EXPECT_EQ(static_cast<std::int64_t>(sx(INT64_MAX - 1023)), INT64_MAX - 1023);
  EXPECT_EQ(static_cast<std::int64_t>(nan), INT64_MIN);
  EXPECT_EQ(static_cast<std::int64_t>(-sx::infinity()), INT64_MIN);
  EXPECT_EQ(static_cast<std::int32_t>(sx(2147483647)), 2147483647);
  EXPECT_EQ(static_cast<std::int32_t>(sx(-2147483647) - 1), INT32_MIN);
  EXPECT_TRUE(isnan(nan) && !isfinite(nan) && !isinf(nan));
  EXPECT_TRUE(isinf(sx::infinity()) && signbit(-sx::infinity()));
  EXPECT_EQ(static_cast<long double>(sx(3) / 4), 0.75L);
  EXPECT_EQ(static_cast<long double>(-sx(5)), -5.0L);
  static_assert(sx(3) * sx(4) == sx(12), "the arithmetic is constexpr");
}

#if defined(COINFOLD_TEST_X87)

long double hard(sx v) {
  return static_cast<long double>(v);
}

// Only the first ten bytes carry the value: eight of significand, then two of sign and exponent.
// The rest of a long double is padding with no fixed content, so comparing whole objects would not
// work.
bits bits_of(long double v) {
  bits b{};
  std::memcpy(&b.m, &v, 8);
  std::memcpy(&b.se, reinterpret_cast<const unsigned char*>(&v) + 8, 2);
  return b;
}

// fisttp truncates whatever the rounding mode and pops the stack, hence the st clobber. Unlike a
// C++ cast, which is undefined out of range, it gives INT64_MIN there while the invalid exception
// is masked.
std::int64_t hard_truncate(long double v) {
  std::int64_t r;
  asm("fisttpll %0" : "=m"(r) : "t"(v) : "st");
  return r;
}

// Operands of every kind the formats holds, weighted towards the edges:
// denormals, the extreme exponents, short significands that make exact ties,
// neighbours of each other, zeros, infinities and NaNs.
class operands {
 public:
  // A fixed seed gives the same operands on every run, so a failure can be repeated.
  explicit operands(std::uint64_t seed) : rng_(seed) {}

  sx next() {
    const std::uint64_t kind = rng_() % 16;
    const bool minus = (rng_() & 1) != 0;
    const std::uint16_t sign = minus ? 0x8000 : 0;
    // With the integer bit set, m suits any normal exponent; the denormal and zero cases do not
    // use it.
    std::uint64_t m = rng_() | top;
    const int short_bits = static_cast<int>(rng_() % 64);
    switch (kind) {
      case 0:  // a denormal
        // The random shift spreads the leading bit over all positions, so tiny denormals turn up
        // as often as large ones.
        return of(sign, (rng_() >> (rng_() % 64)) & ~top);
      case 1:  // near the smallest normals
        return of(static_cast<std::uint16_t>(sign | (1 + rng_() % 70)), m);
      case 2:  // near the largest
        return of(static_cast<std::uint16_t>(sign | (0x7FFE - rng_() % 70)), m);
      case 3:  // a short significand
        // Clears the low bits: with short_bits at 60 only the top four can be set, so products and
        // sums are often exact or exact ties.
        m = (m >> short_bits) << short_bits;
        return of(static_cast<std::uint16_t>(sign | (0x3FFF + rng_() % 200 - 100)), m);
      case 4:  // a small integer
        return sx(static_cast<std::int64_t>(rng_() % 2000) - 1000);
      case 5:
        return of(sign, 0);
      case 6:
        // One in four of these is a NaN. The final 1 keeps the fraction from being zero, which
        // would make an infinity, and bit 62 is left to chance, so both quiet and signalling NaNs
        // occur.
        return rng_() % 4 == 0 ? of(static_cast<std::uint16_t>(sign | 0x7FFF),
                                    top | (rng_() >> (1 + rng_() % 63)) | 1)
                               : of(static_cast<std::uint16_t>(sign | 0x7FFF), top);
      case 7: {  // a neighbour of the previous operand
        const std::uint64_t n = last_.significand() + rng_() % 5 - 2;
        // The integer bit must stay what the exponent field says.
        const bool normal = (last_.sign_exponent() & 0x7FFF) != 0;
        // A step across the integer bit is dropped: from a significand of top, going down 1 would
        // clear the bit under a normal exponent, so the old significand is returned instead.
        return of(last_.sign_exponent(), normal == ((n & top) != 0) ? n : last_.significand());
      }
      case 8:  // a short significand with the guard bits of a tie
        m = ((m >> short_bits) << short_bits) | (std::uint64_t{1} << (short_bits / 2));
        return of(static_cast<std::uint16_t>(sign | (0x3FFF + rng_() % 140 - 70)), m);
      default:  // anywhere
        return of(static_cast<std::uint16_t>(sign | (1 + rng_() % 0x7FFE)), m);
    }
  }

  sx pair_with(sx a) {
    // Often within 70 binary places of a, so that sums straddle a rounding.
    if (rng_() % 2 == 0 && isfinite(a) && (a.sign_exponent() & 0x7FFF) > 80) {
      // Shifts run from -70 to 69, past the 64 bits of the significand, so the smaller operand may
      // overlap the larger, fall on its rounding position or lie wholly below it.
      const int shift = static_cast<int>(rng_() % 140) - 70;
      const int f = (a.sign_exponent() & 0x7FFF) + shift;
      if (f > 0 && f < 0x7FFF) {
        std::uint64_t m = rng_() | top;
        if (rng_() % 2 == 0) m = (m >> 40) << 40;
        // The sign is drawn independently of a, so both + and - meet cancellation as well as
        // growth.
        const auto sign = static_cast<std::uint16_t>((rng_() & 1) << 15);
        return of(static_cast<std::uint16_t>(sign | f), m);
      }
    }
    return next();
  }

  // next does not record what it returns; the caller does it here, and so chooses which value the
  // neighbour case starts from.
  sx remember(sx v) { return last_ = v; }

 private:
  std::mt19937_64 rng_;
  sx last_ = sx(1);
};

class SoftExtendedHardware : public ::testing::Test {
 protected:
  // 0x037F masks the x87 exceptions and selects 64-bit precision with rounding to nearest even.
  // Under another precision or rounding mode the hardware results would differ from the software
  // ones.
  void SetUp() override { runtime::set_float_control(0x037F); }
};

TEST_F(SoftExtendedHardware, EveryOperationBitForBit) {
  operands gen(20261220);
  int failures = 0;
  int denormals = 0;  // results of each edge, so that the operands are known to reach it
  int overflows = 0;
  // Stops soon after 20 failures, so a broken operation does not flood the log with millions of
  // lines.
  for (int i = 0; i < 3'000'000 && failures < 20; ++i) {
    // a is remembered before b is drawn, so b can be a neighbour of a, which gives near-equal
    // pairs for subtraction and comparison.
    const sx a = gen.remember(gen.next());
    const sx b = gen.pair_with(a);
    const long double x = hard(a);
    const long double y = hard(b);
    const struct {
      const char* op;
      sx soft;
      long double hardware;
    } results[] = {
        {"*", a * b, x * y}, {"/", a / b, x / y}, {"+", a + b, x + y}, {"-", a - b, x - y}};
    for (const auto& r : results) {
      const int f = r.soft.sign_exponent() & 0x7FFF;
      denormals += f == 0 && r.soft.significand() != 0;
      // Counts infinities that come from finite operands, which includes a nonzero number divided
      // by zero.
      overflows += isinf(r.soft) && isfinite(a) && isfinite(b);
      if (bits_of(r.soft) != bits_of(r.hardware)) {
        ++failures;
        ADD_FAILURE() << show(bits_of(a)) << ' ' << r.op << ' ' << show(bits_of(b)) << ": soft "
                      << show(bits_of(r.soft)) << ", hardware " << show(bits_of(r.hardware));
      }
    }
    // All five operators are compared with the hardware's answers, so unordered NaN pairs are
    // covered too.
    const bool cmp_ok = (a == b) == (x == y) && (a < b) == (x < y) && (a > b) == (x > y) &&
                        (a <= b) == (x <= y) && (a >= b) == (x >= y);
    if (!cmp_ok) {
      ++failures;
      ADD_FAILURE() << "comparing " << show(bits_of(a)) << " with " << show(bits_of(b));
    }
    if (static_cast<std::int64_t>(a) != hard_truncate(x)) {
      ++failures;
      ADD_FAILURE() << "truncating " << show(bits_of(a));
    }
  }
  // Without these floors, a change to the operand weights could leave the edges untested while the
  // test still passed.
  EXPECT_GT(denormals, 10000);
  EXPECT_GT(overflows, 10000);
}

TEST_F(SoftExtendedHardware, IntegersAndTableRows) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 100000; ++i) {
    // The random shift varies the length of u from 1 to 64 bits. Every 64-bit integer fits the
    // significand, so both conversions must be exact.
    const std::uint64_t u = rng() >> (rng() % 64);
    const auto n = static_cast<std::int64_t>(rng());
    ASSERT_EQ(bits_of(sx(u)), bits_of(static_cast<long double>(u)));
    ASSERT_EQ(bits_of(sx(n)), bits_of(static_cast<long double>(n)));
    // Dividing by a power of two is exact here and brings the value below 2^54, so the cast is
    // always in range and only the truncation is tested.
    const long double t = static_cast<long double>(n) / 1024;
    ASSERT_EQ(static_cast<std::int64_t>(sx(n) / 1024), static_cast<std::int64_t>(t));
  }
  // The constants the table rows spell out, computed by the hardware.
  EXPECT_EQ(show(bits_of(1.0L / 3)), "3FFD:AAAAAAAAAAAAAAAB");
  EXPECT_EQ(show(bits_of(0x1p64L + 1)), "403F:8000000000000000");
  EXPECT_EQ(show(bits_of(1e22L)), show(bits_of(sx(1000000000000) * sx(10000000000))));
  // Operands the compiler cannot fold: the hardware's own invalid result.
  volatile long double zero = 0.0L;
  volatile long double infinity = __builtin_infl();
  const long double nan = zero * infinity;
  EXPECT_EQ(show(bits_of(nan)), "FFFF:C000000000000000");
}

#endif

}  // namespace
}  // namespace coinfold::decimal
