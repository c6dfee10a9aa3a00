// {fmt} formatting of the money types: the field format of a number (fill,
// align, sign, width as the whole field, precision as Aft, the types f and
// e), the digits those of the exact image, no heap.
#include <gtest/gtest.h>

#include <fmt/compile.h>
#include <fmt/format.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <coinfold/conversions/internal/img_dec.h>
#include <coinfold/money/chars.h>
#include <coinfold/money/dollars.h>
#include <coinfold/money/fmt.h>
#include "tests/support/allocation_count.h"
#include "tests/support/money_types.h"

namespace {

namespace money = coinfold::money;
using coinfold::testing::balance;
using coinfold::testing::hundreds;
using coinfold::testing::ledger;
using money::dollars;

TEST(MoneyFmt, TheFieldFormatOfANumber) {
  const dollars total = dollars::from_count(300'000);
  const balance minus = balance::from_count(-5);
  struct {
    const char* label;
    std::string text;
    const char* want;
  } cases[] = {
      {"empty: Aft places, no blanks", fmt::format("{}", total), "3000.00"},
      {"width is the whole field", fmt::format("{:15.4}", total), "      3000.0000"},
      {"width only", fmt::format("{:12}", total), "     3000.00"},
      {"a narrow width widens", fmt::format("{:3}", total), "3000.00"},
      {"precision only", fmt::format("{:.1}", total), "3000.0"},
      {"precision 0 gives one digit", fmt::format("{:.0}", total), "3000.0"},
      {"precision rounds away from zero", fmt::format("{:.2}", balance::from_count(-5)), "-0.01"},
      {"a rounded zero keeps its sign", fmt::format("{:.2}", balance::from_count(-4)), "-0.00"},
      {"f is the plain form", fmt::format("{:f}", total), "3000.00"},
      {"e: a sign and two exponent digits", fmt::format("{:e}", total), "3.00E+03"},
      {"e with a precision", fmt::format("{:.1e}", total), "3.0E+03"},
      {"e with its exp", fmt::format("{:.2e1}", total), "3.00E+3"},
      {"e with a wide exp", fmt::format("{:e5}", total), "3.00E+0003"},
      {"zero in the exponent form", fmt::format("{:14.2e}", dollars::from_count(0)),
       "      0.00E+00"},
      {"the exponent form rounds", fmt::format("{:.0e2}", dollars::from_count(126)), "1.3E+0"},
      {"left", fmt::format("{:<12}", total), "3000.00     "},
      {"right", fmt::format("{:>12}", total), "     3000.00"},
      {"centre, the odd one on the right", fmt::format("{:^12}", total), "  3000.00   "},
      {"fill", fmt::format("{:*<12}", total), "3000.00*****"},
      {"fill of several bytes", fmt::format("{:€>10}", total), "€€€3000.00"},
      {"an align character as fill", fmt::format("{:<>9}", total), "<<3000.00"},
      {"plus", fmt::format("{:+}", total), "+3000.00"},
      {"space", fmt::format("{: }", total), " 3000.00"},
      {"minus is the default", fmt::format("{:-}", total), "3000.00"},
      {"plus on zero", fmt::format("{:+}", dollars::from_count(0)), "+0.00"},
      {"plus on a negative", fmt::format("{:+}", minus), "-0.005"},
      {"space on a negative", fmt::format("{: 10}", minus), "    -0.005"},
      {"sign inside the width", fmt::format("{:+10}", total), "  +3000.00"},
      {"zeros after the sign", fmt::format("{:+012}", total), "+00003000.00"},
      {"zeros after the minus", fmt::format("{:010}", minus), "-00000.005"},
      {"zeros in the exponent form", fmt::format("{:012e}", total), "00003.00E+03"},
      {"an align makes 0 no padding", fmt::format("{:<010}", total), "3000.00   "},
      {"all together", fmt::format("{:_^+16.3e2}", minus), "___-5.000E-3____"},
      {"negative", fmt::format("{}", minus), "-0.005"},
      {"the 64-bit ends",
       fmt::format("{} {}", ledger::from_count(9'000'000'000'000'000'000),
                   ledger::from_count(-9'000'000'000'000'000'000)),
       "90000000000000000.00 -90000000000000000.00"},
      {"a negative scale", fmt::format("{}", hundreds::from_count(1000)), "100000.0"},
      {"in a sentence", fmt::format("total {:>12.2} of {:.0}", total, dollars::from_count(5)),
       "total      3000.00 of 0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.text, c.want);
  }
}

// The field is the image with Fore 0, padded: a width of Fore + 1 + Aft is
// the Fore layout of to_string whenever the value fits it.
TEST(MoneyFmt, TheTextIsTheImage) {
  const dollars values[] = {dollars::from_count(0), dollars::from_count(1),
                            dollars::from_count(9'999'999), dollars::from_count(10'000'000)};
  for (const dollars d : values) {
    SCOPED_TRACE(d.count());
    char chars[32];
    char* end = to_chars(chars, chars + sizeof chars, d).ptr;
    EXPECT_EQ(fmt::format("{}", d), std::string(chars, end));
    EXPECT_EQ(fmt::format("{:15.4}", d), to_string(d, 10, 4));
    EXPECT_EQ(fmt::format("{:10}", d), to_string(d));
    EXPECT_EQ(fmt::format("{:.255e255}", d), to_string(d, 0, 255, 255));
  }
}

TEST(MoneyFmt, TheLayoutUsesNoHeap) {
  char out[600];
  const long before = coinfold::testing::allocation_count();
  const auto r = fmt::format_to_n(out, sizeof out, "{:*^40.4} {:.255e255}",
                                  dollars::from_count(300'000), ledger::from_count(-1));
  EXPECT_EQ(coinfold::testing::allocation_count(), before);
  EXPECT_EQ(std::string(out, 40), "***************3000.0000****************");
  EXPECT_EQ(r.size, 40u + 1 + 514);
}

// The formatter writes the layout step's image byte for byte, at Scale 0 .. 4 and over a
// grid of field formats, into a string and into a plain buffer: a width right-aligns the
// image of Fore 0, as blanks before the digits would.
template <int Scale>
void expect_laid_out_images(const std::vector<std::int32_t>& counts) {
  using amount = money::fixed_decimal<Scale, -2147483647 - 1, 2147483647, 7, 2>;
  for (int width : {0, 1, 2, 7, 10, 12, 20}) {
    for (int aft = 0; aft <= 6; ++aft) {
      for (int exp : {0, 1, 2, 3}) {
        const std::string format = exp == 0 ? fmt::format("{{:{}.{}f}}", width, aft)
                                            : fmt::format("{{:{}.{}e{}}}", width, aft, exp);
        for (std::int32_t c : counts) {
          SCOPED_TRACE(::testing::Message()
                       << "count " << c << " scale " << Scale << " format " << format);
          char laid_out[64];
          int p = 0;
          coinfold::decimal::set_image_decimal_laid_out(c, laid_out, p, Scale, 0, aft, exp);
          std::string want(laid_out, static_cast<std::size_t>(p));
          if (want.size() < static_cast<std::size_t>(width))
            want.insert(0, static_cast<std::size_t>(width) - want.size(), ' ');
          const amount x = amount::from_count(c);
          ASSERT_EQ(fmt::format(fmt::runtime(format), x), want);
          char out[80];
          char* const end = fmt::format_to(out, fmt::runtime(format), x);
          ASSERT_EQ(std::string(out, end), want);
        }
      }
    }
  }
}

TEST(MoneyFmt, EveryFieldFormatIsTheLaidOutImage) {
  std::mt19937 rng(4004);
  std::vector<std::int32_t> counts = {
      0, 1, -1, 5, -5, 995, -995, 99'999, 300'000, 2147483647, -2147483647 - 1};
  for (int i = 0; i < 8; ++i) counts.push_back(static_cast<std::int32_t>(rng()));
  expect_laid_out_images<0>(counts);
  expect_laid_out_images<1>(counts);
  expect_laid_out_images<2>(counts);
  expect_laid_out_images<3>(counts);
  expect_laid_out_images<4>(counts);
}

// A compiled format into a plain buffer takes the image in place when there is no width: the
// same bytes as the run-time format, and nothing written past them.
TEST(MoneyFmt, ACompiledFormatWritesOnlyItsText) {
  const balance values[] = {balance::from_count(0), balance::from_count(-5),
                            balance::from_count(999'999), balance::from_count(-1'000'000)};
  for (const balance b : values) {
    SCOPED_TRACE(b.count());
    const auto check = [&](const std::string& want, auto write) {
      char out[64];
      std::memset(out, '#', sizeof out);
      char* const end = write(out);
      EXPECT_EQ(std::string(out, end), want);
      for (char* q = end; q < out + sizeof out; ++q) ASSERT_EQ(*q, '#');
    };
    check(fmt::format("{}", b), [&](char* o) { return fmt::format_to(o, FMT_COMPILE("{}"), b); });
    check(fmt::format("{:+}", b),
          [&](char* o) { return fmt::format_to(o, FMT_COMPILE("{:+}"), b); });
    check(fmt::format("{: .1e}", b),
          [&](char* o) { return fmt::format_to(o, FMT_COMPILE("{: .1e}"), b); });
    check(fmt::format("{:*^14}", b),
          [&](char* o) { return fmt::format_to(o, FMT_COMPILE("{:*^14}"), b); });
    check(fmt::format("{}", b), [&](char* o) { return fmt::format_to(o, "{}", b); });
  }
  EXPECT_EQ(
      fmt::format(FMT_COMPILE("{} {:+}"), dollars::from_count(300'000), balance::from_count(5)),
      "3000.00 +0.005");
}

TEST(MoneyFmt, ABadFieldFormatIsAFormatError) {
  const char* formats[] = {"{:x}",          "{:.}",    "{:.300}", "{:e0}", "{:e256}",
                           "{:#}",          "{:7.2x}", "{:{}}",   "{:.e}", "{:ee}",
                           "{:3000000000}", "{:+-}",   "{:{<5}"};
  for (const char* format : formats) {
    SCOPED_TRACE(format);
    EXPECT_THROW((void)fmt::format(fmt::runtime(format), dollars::from_count(1)),
                 fmt::format_error);
  }
}

}  // namespace
