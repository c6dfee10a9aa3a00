// {fmt} formatting of the money types: the field format of a number (fill,
// align, sign, width as the whole field, precision as Aft, the types f and
// e), the digits those of the exact image, no heap.
#include <gtest/gtest.h>

#include <fmt/compile.h>
#include <fmt/format.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <coinfold/conversions/internal/img_dec.h>
#include <coinfold/money/chars.h>
#include <coinfold/money/dollars.h>
#include <coinfold/money/fmt.h>
#include <coinfold/money/grouped_chars.h>
#include "tests/money/format_cases.h"
#include "tests/support/allocation_count.h"
#include "tests/support/money_types.h"

namespace {

namespace money = coinfold::money;
namespace format_cases = coinfold::testing::format_cases;
using coinfold::testing::balance;
using coinfold::testing::ledger;
using money::dollars;

// The shared table, through fmt::format, into a plain buffer (with guard bytes after the text)
// and through format_to_n into a buffer too short for it.
TEST(MoneyFmt, TheFieldFormatOfANumber) {
  format_cases::each_case(
      [](const char* label, std::string_view format, auto value, const std::string& want) {
        SCOPED_TRACE(::testing::Message() << label << ": " << format);
        EXPECT_EQ(fmt::format(fmt::runtime(format), value), want);
        char out[400];
        std::memset(out, '#', sizeof out);
        char* const end = fmt::format_to(out, fmt::runtime(format), value);
        ASSERT_LT(end, out + sizeof out);
        EXPECT_EQ(std::string(out, end), want);
        for (const char* q = end; q < out + sizeof out; ++q) ASSERT_EQ(*q, '#');
        char cut[4];
        const auto r = fmt::format_to_n(cut, sizeof cut, fmt::runtime(format), value);
        EXPECT_EQ(r.size, want.size());
        EXPECT_EQ(std::string(cut, r.out), want.substr(0, sizeof cut));
      },
      [](const char* label, std::string_view format, const char* error) {
        SCOPED_TRACE(::testing::Message() << label << ": " << format);
        try {
          (void)fmt::format(fmt::runtime(format), dollars::from_count(1));
          ADD_FAILURE() << "no format_error";
        } catch (const fmt::format_error& e) {
          EXPECT_STREQ(e.what(), error);
        }
      });
}

TEST(MoneyFmt, LUsesTheLocaleOfTheCall) {
  format_cases::each_localized_case([](const char* label, std::string_view format,
                                       const std::locale& locale, auto value,
                                       const std::string& want) {
    SCOPED_TRACE(::testing::Message() << label << ": " << format);
    EXPECT_EQ(fmt::format(locale, fmt::runtime(format), value), want);
  });
}

// Grouping against Python's format(Decimal, field); every output without a fill or a blank sign
// and with the amount's own places reads back through the grouped parse to the same count.
TEST(MoneyFmt, GroupingIsPythons) {
  int read_back = 0;
  format_cases::each_grouping_row([&](const std::string& format, auto value,
                                      const coinfold::testing::grouping_row& row) {
    SCOPED_TRACE(::testing::Message() << row.count << " at scale " << row.scale << " " << format);
    const std::string text = fmt::format(fmt::runtime(format), value);
    ASSERT_EQ(text, row.want);
    const std::string_view field = row.field;
    const std::size_t point = field.find('.');
    const bool exact = point == std::string_view::npos || field[point + 1] - '0' == row.scale;
    // A fill, zeros included, is not part of the amount.
    const bool plain = field.find_first_of("<>^") == std::string_view::npos &&
                       text.find_first_not_of("+-0123456789,_.") == std::string::npos;
    if (!exact || !plain) return;
    decltype(value) back = decltype(value)::from_count(0);
    const char separator = field.find('_') != std::string_view::npos ? '_' : ',';
    const auto r =
        money::from_grouped_chars(text.data(), text.data() + text.size(), back, separator);
    ASSERT_EQ(r.ec, std::errc{});
    EXPECT_EQ(back.count(), value.count());
    ++read_back;
  });
  EXPECT_GT(read_back, 100);
}

// Random amounts of every size, grouped by each separator, with and without zeros to a width,
// read back by the grouped parse; from_chars refuses each text that has a separator.
TEST(MoneyFmt, EveryGroupedTextReadsBack) {
  std::mt19937_64 rng(2605);
  for (int i = 0; i < 20'000; ++i) {
    const int digits = static_cast<int>(rng() % 19);
    std::int64_t c = static_cast<std::int64_t>(rng() % 1'000'000'000'000'000'000u);
    for (int k = digits; k < 18; ++k) c /= 10;
    if (rng() % 2) c = -c;
    const ledger x = ledger::from_count(c);
    for (const char* format : {"{:,}", "{:_}", "{:+,}", "{:030,}", "{:08_}"}) {
      SCOPED_TRACE(::testing::Message() << c << " " << format);
      const std::string text = fmt::format(fmt::runtime(format), x);
      const char separator =
          std::string_view(format).find('_') != std::string_view::npos ? '_' : ',';
      ledger back = ledger::from_count(7);
      const auto r =
          money::from_grouped_chars(text.data(), text.data() + text.size(), back, separator);
      ASSERT_EQ(r.ec, std::errc{});
      ASSERT_EQ(back.count(), c);
      if (text.find(separator) != std::string::npos) {
        ledger strict = ledger::from_count(7);
        ASSERT_NE(money::from_chars(text.data(), text.data() + text.size(), strict).ec,
                  std::errc{});
      }
    }
  }
}

TEST(MoneyFmt, InASentence) {
  EXPECT_EQ(
      fmt::format("total {:>12.2} of {:.0}", dollars::from_count(300'000), dollars::from_count(5)),
      "total      3000.00 of 0");
  EXPECT_EQ(fmt::format("{} {}", ledger::from_count(1), ledger::from_count(-1)), "0.01 -0.01");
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
    // Fore 10, the point and 4 places add up to the width of 15.
    EXPECT_EQ(fmt::format("{:15.4}", d), to_string(d, 10, 4));
    // Width 10 with two places leaves 7 columns before the point, enough for the six digits of
    // 100000.00.
    EXPECT_EQ(fmt::format("{:10}", d), to_string(d));
    // 255 is the largest precision and exponent the format accepts. Fore 0 asks for no leading
    // blanks, which matches a format without a width.
    EXPECT_EQ(fmt::format("{:.255e255}", d), to_string(d, 0, 255, 255));
  }
}

TEST(MoneyFmt, TheLayoutUsesNoHeap) {
  char out[600];
  // Both counts are taken around the formatting alone; the std::string in the checks below may
  // allocate, so it has to come after the second reading.
  const long before = coinfold::testing::allocation_count();
  const auto r = fmt::format_to_n(out, sizeof out, "{:*^40.4} {:.255e255}",
                                  dollars::from_count(300'000), ledger::from_count(-1));
  EXPECT_EQ(coinfold::testing::allocation_count(), before);
  // 3000.0000 has 9 characters, so 31 fills remain: 15 on the left and the odd one on the right.
  EXPECT_EQ(std::string(out, 40), "***************3000.0000****************");
  // The second field is -0.01 in exponent form: minus, one digit, the point and 255 places make
  // 258, then E and 255 exponent characters make 514. With the blank between the fields that is
  // 555, within the 600 of out, so nothing is cut off.
  EXPECT_EQ(r.size, 40u + 1 + 514);
}

// The formatter writes the layout step's image byte for byte, at Scale 0 .. 4 and over a
// grid of field formats, into a string and into a plain buffer: a width right-aligns the
// image of Fore 0, as blanks before the digits would.
template <int Scale>
void expect_laid_out_images(const std::vector<std::int32_t>& counts) {
  using amount = money::fixed_decimal<Scale, -2147483647 - 1, 2147483647, 7, 2>;
  for (int width : {0, 1, 2, 7, 10, 12, 20}) {
    for (int aft = 1; aft <= 6; ++aft) {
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
  // 995 is there for the carry: at scale 2 it is 9.95, which becomes 10.0 at one place and gains a
  // digit. The last value is the least int32, whose magnitude has no positive int32.
  std::vector<std::int32_t> counts = {
      0, 1, -1, 5, -5, 995, -995, 99'999, 300'000, 2147483647, -2147483647 - 1};
  // The fixed seed repeats the same eight counts on each run; the cast turns the upper half of the
  // 32-bit values into negative counts.
  for (int i = 0; i < 8; ++i) counts.push_back(static_cast<std::int32_t>(rng()));
  expect_laid_out_images<0>(counts);
  expect_laid_out_images<1>(counts);
  expect_laid_out_images<2>(counts);
  expect_laid_out_images<3>(counts);
  expect_laid_out_images<4>(counts);
}

// Precision 0, against a model in 64-bit arithmetic: the amount rounded to the unit, half away
// from zero, with no point; in the exponent form one digit rounded at the second.
template <int Scale>
void expect_units(const std::vector<std::int32_t>& counts) {
  using amount = money::fixed_decimal<Scale, -2147483647 - 1, 2147483647, 7, 2>;
  std::int64_t unit = 1;
  for (int k = 0; k < Scale; ++k) unit *= 10;
  for (std::int32_t c : counts) {
    SCOPED_TRACE(::testing::Message() << "count " << c << " scale " << Scale);
    const std::int64_t m = c < 0 ? -std::int64_t{c} : c;
    const std::string sign = c < 0 ? "-" : "";
    const std::int64_t q = (m + unit / 2) / unit;  // unit is even or 1
    const amount x = amount::from_count(c);
    EXPECT_EQ(fmt::format("{:.0}", x), sign + std::to_string(q));
    EXPECT_EQ(fmt::format("{:.0f}", x), sign + std::to_string(q));
    std::int64_t lead = m;
    std::int64_t power = m == 0 ? 0 : -Scale;
    std::int64_t scaled = 1;
    while (lead >= 10) {  // power stays 0 for zero
      lead /= 10;
      scaled *= 10;
      ++power;
    }
    if (m != 0 && (m - lead * scaled) * 2 >= scaled && scaled > 1) ++lead;
    if (lead == 10) {
      lead = 1;
      ++power;
    }
    const std::string exponent = std::to_string(power < 0 ? -power : power);
    const std::string want = sign + std::to_string(lead) + "E" + (power < 0 ? "-" : "+") +
                             (exponent.size() < 2 ? "0" : "") + exponent;
    EXPECT_EQ(fmt::format("{:.0e}", x), want);
  }
}

TEST(MoneyFmt, PrecisionZeroIsTheAmountRoundedToTheUnit) {
  std::mt19937 rng(2626);
  std::vector<std::int32_t> counts = {0,   1,    -1,   5,    -5,    49,         50,
                                      -50, 149,  150,  -150, 9'999, 2147483647, -2147483647 - 1,
                                      95,  -995, 9'950};
  for (int i = 0; i < 200; ++i) counts.push_back(static_cast<std::int32_t>(rng()));
  expect_units<0>(counts);
  expect_units<1>(counts);
  expect_units<2>(counts);
  expect_units<3>(counts);
  expect_units<4>(counts);
}

// A compiled format into a plain buffer takes the image in place when there is no width: the
// same bytes as the run-time format, and nothing written past them.
TEST(MoneyFmt, ACompiledFormatWritesOnlyItsText) {
  const balance values[] = {balance::from_count(0), balance::from_count(-5),
                            balance::from_count(999'999), balance::from_count(-1'000'000)};
  for (const balance b : values) {
    SCOPED_TRACE(b.count());
    // The callable receives only the start of the buffer, so the run of # after its end is what
    // shows a write past the text.
    const auto check = [&](const std::string& want, auto write) {
      char out[64];
      std::memset(out, '#', sizeof out);
      char* const end = write(out);
      EXPECT_EQ(std::string(out, end), want);
      for (char* q = end; q < out + sizeof out; ++q) ASSERT_EQ(*q, '#');
    };
    // FMT_COMPILE needs the literal itself, so each format has its own lambda instead of a loop
    // over strings.
    check(fmt::format("{}", b), [&](char* o) { return fmt::format_to(o, FMT_COMPILE("{}"), b); });
    check(fmt::format("{:+}", b),
          [&](char* o) { return fmt::format_to(o, FMT_COMPILE("{:+}"), b); });
    // The blank after the colon is the sign option, not a fill, as no align follows it: zero gives
    // a blank and 0.0E+00.
    check(fmt::format("{: .1e}", b),
          [&](char* o) { return fmt::format_to(o, FMT_COMPILE("{: .1e}"), b); });
    // With a width the text has to be padded: -1000.000 has 9 characters, so of 5 fills 2 go left
    // and 3 right.
    check(fmt::format("{:*^14}", b),
          [&](char* o) { return fmt::format_to(o, FMT_COMPILE("{:*^14}"), b); });
    // The same destination with an ordinary format string, so the pointer output is checked
    // without compilation too.
    check(fmt::format("{}", b), [&](char* o) { return fmt::format_to(o, "{}", b); });
  }
  EXPECT_EQ(
      fmt::format(FMT_COMPILE("{} {:+}"), dollars::from_count(300'000), balance::from_count(5)),
      "3000.00 +0.005");
}

}  // namespace
