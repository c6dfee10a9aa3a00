// The money types as a user meets them: comparisons, values made from
// run-time counts with the range check, the 64-bit twin, to_string, and
// parse.
#include <gtest/gtest.h>

#include <compare>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <coinfold/conversions/internal/img_dec.h>
#include <coinfold/money/dollars.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>
#include "tests/support/allocation_count.h"
#include "tests/support/failure.h"
#include "tests/support/money_types.h"

namespace {

namespace rt = coinfold::runtime;
namespace money = coinfold::money;
using money::dollars;

using coinfold::testing::balance;
using coinfold::testing::hundreds;
using coinfold::testing::ledger;

// The ends of the 64-bit word lie outside the range of ledger, so they serve as counts that fit
// the word and still must be refused.
constexpr std::int64_t int64_min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();

// The message of a range check that failed at this file's line.
std::string range_check_here(int line) {
  // The line is that of the call under test, so the failing call and its __LINE__ must stay on one
  // source line. The file appears by its base name, without directories.
  return "money_api_test.cpp:" + std::to_string(line) + " range check failed";
}

// The message of an overflow check that failed at this file's line.
std::string overflow_here(int line) {
  return "money_api_test.cpp:" + std::to_string(line) + " overflow check failed";
}

// The compile-time checks pin the operators and their result type; the table then runs them on
// values the compiler does not fold into the assertions.
TEST(MoneyCompare, ValuesCompareAsTheirCounts) {
  static_assert(dollars::from_count(3) == dollars::from_count(3));
  static_assert(dollars::from_count(3) != dollars::from_count(4));
  static_assert(dollars::from_count(3) < dollars::from_count(4));
  // The inner parentheses are needed because == and <=> would otherwise not group as meant.
  static_assert((balance::from_count(-1) <=> balance::from_count(0)) == std::strong_ordering::less);
  static_assert(std::is_same_v<decltype(dollars{} <=> dollars{}), std::strong_ordering>);
  // order is the expected a <=> b, and the results wanted from the other operators are derived
  // from it, so that a row cannot contradict itself.
  struct {
    const char* label;
    std::int32_t a;
    std::int32_t b;
    std::strong_ordering order;
  } cases[] = {
      {"equal", 300'000, 300'000, std::strong_ordering::equal},
      {"one hundredth less", 299'999, 300'000, std::strong_ordering::less},
      {"the ends", 10'000'000, 0, std::strong_ordering::greater},
      {"zero and the default", 0, 0, std::strong_ordering::equal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const dollars a = dollars::from_count(c.a);
    const dollars b = dollars::from_count(c.b);
    EXPECT_EQ(a <=> b, c.order);
    // The two-way operators are checked against the same order, so an operator that disagrees with
    // <=> shows up.
    EXPECT_EQ(a == b, c.order == std::strong_ordering::equal);
    EXPECT_EQ(a != b, c.order != std::strong_ordering::equal);
    EXPECT_EQ(a < b, c.order == std::strong_ordering::less);
    EXPECT_EQ(a >= b, c.order != std::strong_ordering::less);
  }
  // A default amount is zero, not an uninitialised count.
  EXPECT_EQ(dollars{}, dollars::from_count(0));
  // These two counts are more than 1.7 * 10^19 apart, which an int64 cannot hold, so a comparison
  // made by subtracting them would overflow.
  EXPECT_LT(ledger::from_count(int64_min + 1'000'000'000'000'000'000),
            ledger::from_count(8'999'999'999'999'999'999));
}

// Both ends of the range are tried together with the nearest count outside, since an error of one
// in the bounds would show nowhere else.
TEST(MoneyChecked, ARunTimeCountIsRangeChecked) {
  struct {
    const char* label;
    std::int32_t value;
    bool valid;
  } cases[] = {
      {"zero", 0, true},
      {"the top", 10'000'000, true},
      {"one above", 10'000'001, false},
      {"negative", -1, false},
      {"the least int32", std::numeric_limits<std::int32_t>::min(), false},
  };
  // The rows that must fail share one line below, which is why the label is traced: the message
  // alone would not tell them apart.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.valid) {
      EXPECT_EQ(dollars::from_count(c.value).count(), c.value);
      continue;
    }
    // clang-format off
    EXPECT_FAILURE((void)dollars::from_count(c.value), &rt::constraint_error, range_check_here(__LINE__));
    // clang-format on
  }
}

// The place in the message has to be that of the call to store, though no site is passed.
TEST(MoneyChecked, AStoreWithoutASiteNamesTheCaller) {
  dollars d = dollars::from_count(42);
  // Held as an unconstrained value, so that the count past the top can exist at all and the range
  // check happens in the store, not here.
  const auto past_top = dollars::unconstrained::from_count(10'000'001);
  // Names the line just below, where store is called; nothing may be put between the two.
  const int line = __LINE__ + 1;
  const auto x = coinfold::testing::raised_by([&] { d.store(past_top); });
  EXPECT_EQ(x.id, &rt::constraint_error);
  EXPECT_EQ(rt::exception_message(x), range_check_here(line));
  // The check comes before the assignment, so a failed store leaves the old amount.
  EXPECT_EQ(d, dollars::from_count(42));
  d.store(dollars::from_count(7));
  EXPECT_EQ(d.count(), 7);
}

// A site given by the caller replaces the place of the call, here with a file and line that are
// not this file's.
TEST(MoneyChecked, AnExplicitSiteKeepsItsMessage) {
  dollars d = dollars::from_count(9'999'999);
  // The sum is 10,000,002, two past the top. The addition itself does not fail, because it gives
  // an unconstrained value, and the store then does the check.
  EXPECT_FAILURE(d.store(d + dollars::from_count(3), {"coinfold", 14}), &rt::constraint_error,
                 "coinfold:14 range check failed");
  EXPECT_FAILURE((void)dollars::from_count(-3, {"coinfold", 14}), &rt::constraint_error,
                 "coinfold:14 range check failed");
  // Neither failure above has changed d.
  EXPECT_EQ(d.count(), 9'999'999);
}

TEST(MoneyChecked, TheSiteOfAPlaceDropsItsDirectories) {
  // Being constexpr, this also shows that the path can be cut to its base name at compile time.
  constexpr money::site s = money::site::from(money::source_place::current());
  EXPECT_STREQ(s.file, "money_api_test.cpp");
  // The place was taken two lines above, hence the 2; a line added in between would have to be
  // counted.
  EXPECT_EQ(s.line, __LINE__ - 2);
}

// Apart from the width of the count, the 64-bit type follows the same rules: sums are
// unconstrained, stores are range checked and failures name the caller.
TEST(Money64, TheTwinCarriesA64BitCount) {
  static_assert(std::is_same_v<ledger::rep, std::int64_t>);
  static_assert(std::is_same_v<dollars::rep, std::int32_t>);
  static_assert(std::is_same_v<decltype(ledger{} + ledger{}), ledger::unconstrained>);
  // Twice this count is about 1.8 * 10^19 and an int64 ends near 9.22 * 10^18, so the sum below
  // cannot be held even as an unconstrained value.
  const ledger big = ledger::from_count(8'999'999'999'999'999'999);
  EXPECT_EQ(big.count(), 8'999'999'999'999'999'999);
  // Two values may overflow the 64-bit word: the sum is checked, never wrapped.
  EXPECT_FAILURE((void)(big + big), &rt::constraint_error, overflow_here(__LINE__));
  // The count past the top, 9,000,000,000,000,000,001, still fits the word. Its failure is
  // therefore a range check and not an overflow, and l keeps its value.
  ledger l = big;
  // The check compares in 64 bits: one past the top fails, however far past
  // the 32-bit range it lies.
  constexpr std::int64_t past_top = 9'000'000'000'000'000'001;
  // clang-format off
  EXPECT_FAILURE(l.store(ledger::unconstrained::from_count(past_top)), &rt::constraint_error, range_check_here(__LINE__));
  // clang-format on
  EXPECT_EQ(l, big);
  // The lowest amount of the range is accepted, while the least int64, which lies below it, is
  // refused.
  l.store(ledger::from_count(-9'000'000'000'000'000'000));
  EXPECT_EQ(l.count(), -9'000'000'000'000'000'000);
  // clang-format off
  EXPECT_FAILURE((void)ledger::from_count(int64_min), &rt::constraint_error, range_check_here(__LINE__));
  // clang-format on
  EXPECT_FAILURE((void)ledger::from_count(int64_max, {"ledger", 3}), &rt::constraint_error,
                 "ledger:3 range check failed");
}

// Without arguments an amount is written in its type's own layout; otherwise the arguments are the
// width before the point, the decimals and the width of the exponent.
TEST(MoneyText, ToStringGivesTheExactImage) {
  // The texts are made while the table is built, so the loop only has to compare.
  struct {
    const char* label;
    std::string text;
    const char* want;
  } cases[] = {
      {"dollars, its own layout", to_string(dollars::from_count(300'000)), "   3000.00"},
      {"dollars zero", to_string(dollars::from_count(0)), "      0.00"},
      {"dollars top", to_string(dollars::from_count(10'000'000)), " 100000.00"},
      {"the driver's layout", to_string(dollars::from_count(300'000), 10, 4), "      3000.0000"},
      {"aft 0 gives one digit", to_string(dollars::from_count(300'000), 10, 0), "      3000.0"},
      {"fore 0", to_string(dollars::from_count(300'000), 0, 0), "3000.0"},
      {"exponent", to_string(dollars::from_count(300'000), 1, 2, 3), "3.00E+03"},
      {"zero with exponent", to_string(dollars::from_count(0), 7, 2, 3), "      0.00E+00"},
      {"rounded half away", to_string(dollars::from_count(126), 1, 0, 2), "1.3E+0"},
      {"more decimals than the scale", to_string(dollars::from_count(12'345), 1, 6), "123.450000"},
      {"negative, own layout", to_string(balance::from_count(-5)), "   -0.005"},
      {"negative, rounded", to_string(balance::from_count(-5), 7, 2), "     -0.01"},
      {"negative lowest", to_string(balance::from_count(-1'000'000)), "-1000.000"},
      {"negative scale", to_string(hundreds::from_count(123)), "   12300.0"},
      {"64-bit, own layout", to_string(ledger::from_count(8'999'999'999'999'999'999)),
       " 89999999999999999.99"},
      {"64-bit, negative", to_string(ledger::from_count(-9'000'000'000'000'000'000), 1, 2),
       "-90000000000000000.00"},
      {"64-bit, exponent", to_string(ledger::from_count(12'345), 1, 2, 5), "1.23E+0002"},
      {"widest layout", to_string(dollars::from_count(1), 255, 255, 255).substr(250, 10),
       "    1.0000"},
  };
  // The exponent width counts the sign: 3 gives E+03 and 5 gives E+0002. Too small a width before
  // the point is exceeded rather than cutting digits, and at least one decimal is written. Dropped
  // digits round half away from zero, so -0.005 to two places is -0.01.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.text, c.want);
  }
  // The parts are the digits before the point, the point, the decimals, the E and the exponent,
  // 767 characters in all. The row above cuts out ten of them around the point, which stands at
  // index 255.
  EXPECT_EQ(to_string(dollars::from_count(1), 255, 255, 255).size(), 255u + 1 + 255 + 1 + 255);
}

// decimal_text, into a string or into a buffer, is the layout step's image byte for byte over
// a grid of layouts and scales; the buffer form writes nothing into a buffer one short of it.
TEST(MoneyText, TheTextIsTheLaidOutImage) {
  // A fixed seed gives the same extra values on each run.
  std::mt19937 rng(1999);
  // Chosen by hand for zero, both signs, the ends of int32, and counts such as 995 that carry into
  // a new digit when rounded.
  std::vector<std::int32_t> values = {0,   1,    -1,     5,          -5,
                                      995, -995, 99'999, 2147483647, -2147483647 - 1};
  for (int i = 0; i < 10; ++i) values.push_back(static_cast<std::int32_t>(rng()));
  // The scales go from multiples of a hundred to 11 decimals, more than an int32 has digits, so
  // zeros have to be put between the point and the count.
  for (int scale = -2; scale <= 11; ++scale) {
    for (int fore : {0, 1, 2, 3, 7, 10, 11, 20}) {
      for (int aft = 0; aft <= 6; ++aft) {
        for (int exp : {0, 1, 2, 3}) {
          for (std::int32_t v : values) {
            // Called when an assertion fails, so the message is not built for the many
            // combinations that pass.
            const auto where = [&] {
              return ::testing::Message() << "v " << v << " scale " << scale << " fore " << fore
                                          << " aft " << aft << " exp " << exp;
            };
            // Room to spare: the longest field before the point here is 20, and point, 6 decimals
            // and exponent add at most 11 more.
            char laid_out[64];
            // Starts at 0 and comes back as the length of the image, which is then used to cut the
            // string.
            int p = 0;
            coinfold::decimal::set_image_decimal_laid_out(v, laid_out, p, scale, fore, aft, exp);
            const std::string want(laid_out, static_cast<std::size_t>(p));
            ASSERT_EQ(money::decimal_text(v, scale, fore, aft, exp), want) << where();
            // The same value through the 64-bit overload must give the same text.
            ASSERT_EQ(money::decimal_text(std::int64_t{v}, scale, fore, aft, exp), want) << where();
            for (bool wide : {false, true}) {
              // One character longer than the text and filled with a mark that no image contains,
              // so that a write past the end can be seen.
              std::string room(want.size() + 1, '#');
              const auto into = [&](std::size_t n) {
                const std::span<char> to(room.data(), n);
                return wide ? money::decimal_text(to, std::int64_t{v}, scale, fore, aft, exp)
                            : money::decimal_text(to, v, scale, fore, aft, exp);
              };
              // A buffer one short gives 0 instead of a cut text. The subtraction cannot wrap,
              // since the shortest image, such as 0.0, already has three characters.
              ASSERT_EQ(into(want.size() - 1), 0u) << where();
              // The marks must all be there still: the size is settled before the first character
              // is written.
              ASSERT_EQ(room, std::string(want.size() + 1, '#')) << where();
              ASSERT_EQ(into(want.size()), want.size()) << where();
              // An exact fit is enough, and the mark after it shows that no terminator is added.
              ASSERT_EQ(room, want + "#") << where();
            }
          }
        }
      }
    }
  }
}

// Each of the three widths is broken once, above or below 0 to 255; 255 itself is accepted in the
// table of to_string.
TEST(MoneyText, AWidthOutsideTheFieldFailsAtTheCaller) {
  const dollars d = dollars::from_count(1);
  EXPECT_FAILURE(to_string(d, 256, 2), &rt::constraint_error, range_check_here(__LINE__));
  EXPECT_FAILURE(to_string(d, 7, -1), &rt::constraint_error, range_check_here(__LINE__));
  EXPECT_FAILURE(to_string(d, 7, 2, 256), &rt::constraint_error, range_check_here(__LINE__));
}

// The message of a parse whose value lay outside its type's range, at this
// file's line.
std::string out_of_range_here(int line) {
  // Unlike a failed store, this failure has a message of its own in which the caller's place
  // follows a fixed beginning.
  return "a-tideio:90 instantiated at money_api_test.cpp:" + std::to_string(line);
}

// Parsing accepts more forms than to_string writes: blanks or tabs around the literal, a plus
// sign, underscores between digits, an exponent and a base.
TEST(MoneyParse, AWholeTextGivesItsAmount) {
  struct {
    const char* label;
    std::string_view text;
    std::int32_t count;
  } cases[] = {
      {"plain", "12.50", 1'250},
      {"to_string's text", "   3000.00", 300'000},
      {"blanks around", " \t12.50\t ", 1'250},
      {"no point", "12", 1'200},
      {"underscores", "1_000.5", 100'050},
      {"exponent", "3.00E+03", 300'000},
      {"small exponent", "3.0e-2", 3},
      {"based", "16#1.8#", 150},
      {"the top", "100000.00", 10'000'000},
      {"zero", "0.0", 0},
      {"plus sign", "+1.25", 125},
  };
  // Counts are compared, not texts, so the scaling is checked: 3.0e-2 is 0.03 and gives 3, and
  // 16#1.8# is one and eight sixteenths, 1.5, and gives 150.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(dollars::parse(c.text).count(), c.count);
  }
  EXPECT_EQ(balance::parse("-1000.000"), balance::from_count(-1'000'000));
  EXPECT_EQ(balance::parse(" -0.005"), balance::from_count(-5));
  // At a negative scale the text is divided: 12300.0 is 123 hundreds.
  EXPECT_EQ(hundreds::parse("12300.0"), hundreds::from_count(123));
  EXPECT_EQ(ledger::parse("-90000000000000000.00").count(), -9'000'000'000'000'000'000);
  EXPECT_EQ(ledger::parse("89999999999999999.99").count(), 8'999'999'999'999'999'999);
}

// Three outcomes are kept apart: nothing but blanks is end_error, a start that gives no value is
// data_error, and anything but blanks after a good literal is data_error with another message.
TEST(MoneyParse, ATextThatIsNotOneLiteralFailsAsTheStringInput) {
  // The text is a string_view because one row holds a nul; its length of 6 is given, or the view
  // would end before it.
  struct {
    const char* label;
    std::string_view text;
    rt::exception_id identity;
    const char* message;
  } cases[] = {
      {"empty", "", &rt::end_error, "a-tigeau:452"},
      {"all blanks", " \t ", &rt::end_error, "a-tigeau:452"},
      {"a word", "abc", &rt::data_error, "a-tideau:121"},
      {"too large for the count", "99999999999999999999", &rt::data_error, "a-tideau:121"},
      {"too large by its exponent", "1E10", &rt::data_error, "a-tideau:121"},
      {"a line terminator first", "\n12.50", &rt::data_error, "a-tideau:121"},
      {"a letter after", "12.50x", &rt::data_error, "a-tigeau:64"},
      {"a word after a blank", "12.50 dollars", &rt::data_error, "a-tigeau:64"},
      {"a second point", "12.50.3", &rt::data_error, "a-tigeau:64"},
      {"two literals", "1.00 2.00", &rt::data_error, "a-tigeau:64"},
      {"a line terminator after", "12.50\n", &rt::data_error, "a-tigeau:64"},
      {"a nul after", std::string_view("12.50\0", 6), &rt::data_error, "a-tigeau:64"},
      {"out of range and more", "100000.01x", &rt::data_error, "a-tigeau:64"},
  };
  // In 100000.01x the value is out of range and a letter follows, and the letter is what gets
  // reported, so the rest of the text is examined before the range.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    dollars d = dollars::from_count(7);
    EXPECT_FAILURE(d = dollars::parse(c.text), c.identity, c.message);
    // parse raises before the assignment takes place, so d still has its count of 7.
    EXPECT_EQ(d, dollars::from_count(7));
  }
  // The 64-bit type reports a bad literal with its own message, but text after a good literal with
  // the same one as dollars.
  EXPECT_FAILURE(ledger::parse("abc"), &rt::data_error, "a-tideau:145");
  EXPECT_FAILURE(ledger::parse("1.00 x"), &rt::data_error, "a-tigeau:64");
}

// These texts are well formed and their counts fit the word, so what fails is the range of the
// type.
TEST(MoneyParse, AValueOutsideTheRangeNamesTheCaller) {
  // clang-format off
  EXPECT_FAILURE(dollars::parse("100000.01"), &rt::data_error, out_of_range_here(__LINE__));
  // A single cent below zero, the nearest value under the range.
  EXPECT_FAILURE(dollars::parse("-0.01"), &rt::data_error, out_of_range_here(__LINE__));
  // The count is 9,000,000,000,000,000,001, one past the top though still an int64.
  EXPECT_FAILURE(ledger::parse("90000000000000000.01"), &rt::data_error, out_of_range_here(__LINE__));
  // 100100 is 1001 hundreds, one more than the 1000 that the round trip below accepts.
  EXPECT_FAILURE(hundreds::parse("100100"), &rt::data_error, out_of_range_here(__LINE__));
  // clang-format on
  EXPECT_FAILURE(dollars::parse("200000", {"driver", 31}), &rt::data_error,
                 "a-tideio:90 instantiated at driver:31");
}

// Holds for layouts that drop no digit. The counts include both ends of the dollars and balance
// ranges, where a rounding upwards would leave the range and fail.
TEST(MoneyParse, ToStringReadsBackAsTheSameAmount) {
  const std::int32_t dollar_counts[] = {0,   1,      9,       10,        99,
                                        100, 12'345, 300'000, 9'999'999, 10'000'000};
  for (const std::int32_t count : dollar_counts) {
    SCOPED_TRACE(count);
    const dollars d = dollars::from_count(count);
    EXPECT_EQ(dollars::parse(to_string(d)), d);
    // In exponent form one digit stands before the point, so the eight digits of the top count
    // need seven decimals, and ten lose nothing.
    EXPECT_EQ(dollars::parse(to_string(d, 1, 10, 3)), d);
    EXPECT_EQ(dollars::parse(to_string(d, 0, 5)), d);
  }
  const std::int32_t balance_counts[] = {-1'000'000, -999'999, -5, -1, 0, 1, 999'999, 1'000'000};
  for (const std::int32_t count : balance_counts) {
    SCOPED_TRACE(count);
    const balance b = balance::from_count(count);
    EXPECT_EQ(balance::parse(to_string(b)), b);
    EXPECT_EQ(balance::parse(to_string(b, 1, 10, 2)), b);
  }
  const std::int64_t ledger_counts[] = {-9'000'000'000'000'000'000, -1, 0, 12'345,
                                        8'999'999'999'999'999'999};
  for (const std::int64_t count : ledger_counts) {
    SCOPED_TRACE(count);
    const ledger l = ledger::from_count(count);
    EXPECT_EQ(ledger::parse(to_string(l)), l);
    // Nineteen digits need 18 decimals after the first one, so 20 are enough.
    EXPECT_EQ(ledger::parse(to_string(l, 1, 20, 3)), l);
  }
  // The scale is negative here, so the text is 100 times the count and has to be divided back
  // exactly.
  for (const std::int32_t count : {0, 1, 123, 1000}) {
    SCOPED_TRACE(count);
    const hundreds h = hundreds::from_count(count);
    EXPECT_EQ(hundreds::parse(to_string(h)), h);
  }
}

// Out of memory for the text is storage_error, which handlers of failures
// take.
TEST(MoneyText, NoMemoryForTheTextIsStorageError) {
  // A width of 40 makes a text of 43 characters, too long for the space inside a std::string
  // object, so memory has to be asked for.
  const auto wide = [] { return to_string(dollars::from_count(300'000), 40, 2); };
  EXPECT_FAILURE(
      {
        coinfold::testing::refused_allocations refused;
        wide();
      },
      &rt::storage_error, "out of memory for an image");
  // The refusal ended with the block above, so the same call now succeeds: 36 blanks and 3000 fill
  // the 40 places before the point.
  EXPECT_EQ(wide(), std::string(36, ' ') + "3000.00");
}

}  // namespace
