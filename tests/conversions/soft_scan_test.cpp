/*
 * Runs the same input through the x87 long double arithmetic and the software soft_extended
 * arithmetic and requires identical results, compared as strings. Texts come from stored corpus
 * files or a seeded generator and go through one helper, which scans them both ways and hands back
 * the hardware's string; the random test also sorts that string into kinds of outcome. A further
 * test skips the scanning and compares powers and scaling directly. Without an x87 all this
 * compiles away to a single skipped test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <coinfold/conversions/internal/exn_llf.h>
#include <coinfold/conversions/internal/soft_extended.h>
#include <coinfold/conversions/internal/val_real.h>
#include "fuzz/both_paths.h"
#include "fuzz/fuzz_input.h"

namespace coinfold::decimal {
namespace {

#if defined(COINFOLD_HOST_X87)

using fuzz::scan_in;

// Both arithmetics from p0 with the limit max, and at the scale given.
// Gives the hardware's outcome.
std::string expect_same(std::string_view s, int p0, int max, std::int32_t scale, int& failures) {
  const std::string hard = scan_in<long double>(s, p0, max, scale);
  const std::string soft = scan_in<soft_extended>(s, p0, max, scale);
  // The count rises only on a mismatch, because of the short circuit; after the twentieth,
  // mismatches are still counted but no longer printed.
  if (hard != soft && ++failures <= 20) {
    ADD_FAILURE() << '"' << s << "\" p " << p0 << " max " << max << " scale " << scale
                  << ": hardware " << hard << ", software " << soft;
  }
  return hard;
}

TEST(SoftScan, FuzzCorpus) {
  int files = 0;
  int failures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SCAN_CORPUS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    const fuzz::scan_input input =
        fuzz::split(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    SCOPED_TRACE(entry.path().filename().string());
    // An empty text gives -1, a limit below the first index.
    const int last = static_cast<int>(input.text.size()) - 1;
    expect_same(input.text, input.p, input.max, input.scale, failures);
    // The stored start and limit may cut the text short, so the whole of it is scanned again at
    // fixed scales.
    for (std::int32_t scale : {-20, 0, 2, 18, 40})
      expect_same(input.text, 0, last, scale, failures);
    ++files;
  }
  // Keeps an almost empty corpus directory from passing with little compared.
  EXPECT_GT(files, 10);
}

// Literals of every form: decimal and based, with points, exponents and
// underscores, long and short runs of digits, values that overflow, vanish
// through the denormals or land on halves.
class literals {
 public:
  explicit literals(std::uint64_t seed) : rng_(seed) {}

  std::string next() {
    std::string s(pick(3) == 0 ? pick(3) : 0, ' ');
    const int sign = pick(4);
    if (sign == 1) s += '-';
    if (sign == 2) s += '+';
    if (pick(5) == 0) {
      const int base = 2 + pick(15);
      s += std::to_string(base);
      const char mark = pick(2) == 0 ? '#' : ':';
      s += mark;
      digits(s, base, 1 + pick(pick(2) == 0 ? 8 : 40));
      if (pick(2) == 0) {
        s += '.';
        digits(s, base, 1 + pick(30));
      }
      s += mark;
    } else {
      if (pick(4) != 0) digits(s, 10, 1 + pick(pick(3) == 0 ? 60 : 20));
      // Blanks and signs sort below '0', so a text with no digit yet is forced to take a point and
      // digits. Each decimal literal therefore holds at least one digit.
      if (pick(2) == 0 || s.empty() || s.back() < '0') {
        s += '.';
        if (pick(3) == 0) s.append(pick(40), '0');
        digits(s, 10, 1 + pick(pick(3) == 0 ? 50 : 10));
      }
    }
    if (pick(3) == 0) {
      s += pick(2) == 0 ? 'E' : 'e';
      const int esign = pick(3);
      if (esign == 1) s += '-';
      if (esign == 2) s += '+';
      const int kind = pick(4);
      // The third kind gives 4890 to 4969, around both ends of the extended range: the largest
      // value is near 1.2E4932 and the smallest denormal near 3.6E-4951.
      const std::uint64_t e = kind == 0   ? rng_() % 30
                              : kind == 1 ? rng_() % 400
                              : kind == 2 ? 4890 + rng_() % 80
                                          : rng_() % 100000;
      s += std::to_string(e);
    }
    if (pick(3) == 0) s.append(pick(3), ' ');
    return s;
  }

  int scale() { return pick(2) == 0 ? pick(19) : pick(81) - 40; }
  // Gives 0 to n - 1; n must be positive, since zero would divide by zero.
  int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }

 private:
  void digits(std::string& s, int base, int n) {
    for (int i = 0; i < n; ++i) {
      // A quarter of the digits are forced to 0 or the base's highest digit, which makes long runs
      // of either more likely.
      const int d = pick(4) == 0 ? (pick(2) == 0 ? 0 : base - 1) : pick(base);
      s += "0123456789ABCDEF"[d];
      // The bound keeps an underscore from ending the run, so each one stands between two digits.
      if (pick(12) == 0 && i + 1 < n) s += '_';
    }
  }

  std::mt19937_64 rng_;
};

TEST(SoftScan, RandomLiterals) {
  literals gen(1312);
  int failures = 0;
  // How many reach each kind of outcome: the literals must cover them all.
  int raised = 0;
  int infinite = 0;
  int denormal = 0;
  int nan = 0;
  for (int i = 0; i < 1'000'000 && failures < 20; ++i) {
    const std::string s = gen.next();
    const int last = static_cast<int>(s.size()) - 1;
    // One literal in eight gets a limit from -1 to last: with five characters, pick(6) - 1 gives
    // -1 to 4.
    const int max = gen.pick(8) == 0 ? gen.pick(last + 2) - 1 : last;
    const std::string o = expect_same(s, 0, max, gen.scale(), failures);
    raised += o.find("raise") != std::string::npos;
    infinite += o.find("7FFF:8000000000000000 ") != std::string::npos;
    nan += o.find("FFFF:C000000000000000 ") != std::string::npos;
    // A zero exponent field with a nonzero significand; zeros of both signs share that field and
    // are excluded.
    denormal += (o.starts_with("0000:") || o.starts_with("8000:")) &&
                !o.starts_with("0000:0000000000000000") && !o.starts_with("8000:0000000000000000");
  }
  // If the loop stopped early on mismatches, these counts can fall short too.
  EXPECT_GT(raised, 10000);
  EXPECT_GT(infinite, 10000);
  EXPECT_GT(denormal, 1000);
  EXPECT_GT(nan, 100);
}

// The powers of the bases and the scaling step on their own, over every base,
// exponents across the whole range and values near halves.
TEST(SoftScan, PowersAndScaling) {
  std::mt19937_64 rng(99);
  int failures = 0;
  for (int i = 0; i < 200000 && failures < 20; ++i) {
    const int base = 2 + static_cast<int>(rng() % 15);
    // A third each: -20 to 19, -20000 to 19999, and any 32-bit value.
    const auto exp =
        static_cast<std::int32_t>(i % 3 == 0   ? static_cast<std::int64_t>(rng() % 40) - 20
                                  : i % 3 == 1 ? static_cast<std::int64_t>(rng() % 40000) - 20000
                                               : static_cast<std::int32_t>(rng()));
    const std::string hard =
        fuzz::extended_bits(exn_long_long_float(static_cast<long double>(base), exp));
    const std::string soft = fuzz::extended_bits(exn_long_long_float(soft_extended(base), exp));
    if (hard != soft && ++failures <= 20) {
      ADD_FAILURE() << base << " ^ " << exp << ": hardware " << hard << ", software " << soft;
    }
    // n / 2^k, values with fractions of every length, scaled by 10^scale.
    const std::int64_t n =
        static_cast<std::int64_t>(rng() >> (1 + rng() % 63)) * ((rng() & 1) ? 1 : -1);
    const std::uint64_t two_to_k = std::uint64_t{1} << (rng() % 64);
    const auto scale = static_cast<std::int32_t>(rng() % 41) - 20;
    const long double v = static_cast<long double>(n) / static_cast<long double>(two_to_k);
    // Dividing by a power of two is exact here, as n fits the 64-bit significand: 5 / 2 is 2.5, a
    // half at scale 0.
    const soft_extended w = soft_extended(n) / soft_extended(two_to_k);
    const std::string hs = fuzz::extended_bits(scaled_value(v, scale));
    const std::string ss = fuzz::extended_bits(scaled_value(w, scale));
    // One pass can add two failures, so the count may reach 21 and the limit is tested here again.
    if (hs != ss && ++failures <= 20) {
      ADD_FAILURE() << n << " / " << two_to_k << " scale " << scale << ": hardware " << hs
                    << ", software " << ss;
    }
  }
}

#else

TEST(SoftScan, NoHardwareToCompareWith) {
  GTEST_SKIP() << "this host has no x87";
}

#endif

}  // namespace
}  // namespace coinfold::decimal
