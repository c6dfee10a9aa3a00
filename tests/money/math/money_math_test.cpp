// Rates, exact products and their one rounding, ratios, sums, allocation by
// largest remainder, the text of rates and unconstrained values, and their
// limits: worked examples with their exact results, every rounding mode at
// the ties, each failure with its message at the caller's line. The random
// sweep against an exact model is check_math.py's.
#include <gtest/gtest.h>

#include <cstdint>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <coinfold/money/allocate.h>
#include <coinfold/money/dollars.h>
#include <coinfold/money/limits.h>
#include <coinfold/money/product.h>
#include <coinfold/money/rate.h>
#include <coinfold/runtime/exceptions.h>
#include "tests/support/failure.h"

namespace {

namespace rt = coinfold::runtime;
namespace money = coinfold::money;
using money::cents64;
using money::dollars;
using money::rate;
using money::rounding;

// __extension__ keeps a pedantic build from complaining about the 128-bit type, which is not
// standard C++. The tests use it to compute expected counts and to reach the ends of the wide
// word.
__extension__ typedef __int128 wide;

std::string at_line(int line, const char* reason) {
  return "money_math_test.cpp:" + std::to_string(line) + " " + reason;
}

// Goes through operator<< on a fresh stream, so a comparison of texts also tests the stream output
// with default flags, and no width or sign flag leaks from one check to the next.
template <class T>
std::string text(T x) {
  std::ostringstream s;
  s << x;
  return s.str();
}

// Each example first checks the exact product's text and then its rounding to cents, so a digit
// lost in the multiplication is told apart from a wrong rounding.
TEST(Products, TheWorkedExamplesAreExactThenRoundedOnce) {
  // New York's sales tax: 8.875 % of 30.73 is 2.7272875, which is 2.73.
  const auto tax = rate<5>::percent("8.875");
  // percent moves the point two places, so 8.875 % has five decimals and just fits rate<5>. The
  // assertion also shows that both makers work at compile time.
  static_assert(rate<5>::percent("8.875") == rate<5>::literal("0.08875"));
  const auto exact_tax = dollars::literal("30.73") * tax;
  // Scales add under multiplication: 2 for dollars and 5 for the rate make 7.
  static_assert(decltype(exact_tax)::scale == 7);
  EXPECT_EQ(text(exact_tax), "2.7272875");
  EXPECT_EQ(money::rescale<dollars>(exact_tax, rounding::half_even), dollars::literal("2.73"));
  // 19.95 plus 5.5 % is 21.04725, which is 21.05.
  const auto with_vat =
      dollars::literal("19.95") * (rate<3>::literal("1") + rate<3>::percent("5.5"));
  // The count is 1995 * 1055 = 2104725 at scale 5. Adding the rate to 1 first gives the price with
  // tax in one product, and so with one rounding.
  EXPECT_EQ(text(with_vat), "21.04725");
  EXPECT_EQ(money::rescale<dollars>(with_vat, rounding::half_even), dollars::literal("21.05"));
  // 6 % of 0.75 is 0.045: 0.05 half away from zero, 0.04 half even.
  const auto tip = dollars::literal("0.75") * rate<3>::percent("6");
  // 75 * 60 is 4500 at scale 5, and the text keeps the trailing zeros because it shows the places
  // of the type, not the fewest that would do.
  EXPECT_EQ(text(tip), "0.04500");
  EXPECT_EQ(money::rescale<dollars>(tip, rounding::half_away_from_zero), dollars::literal("0.05"));
  EXPECT_EQ(money::rescale<dollars>(tip, rounding::half_even), dollars::literal("0.04"));
  // 1 234.56 at 0.8937 is 1 103.326272, which is 1 103.33.
  const auto converted = dollars::literal("1234.56") * rate<4>::literal("0.8937");
  EXPECT_EQ(text(converted), "1103.326272");
  // multiply takes the product and its rounding in one call, and must give the same cents as
  // rounding the exact 1103.326272.
  EXPECT_EQ(money::multiply<dollars>(dollars::literal("1234.56"), rate<4>::literal("0.8937"),
                                     rounding::half_even),
            dollars::literal("1103.33"));
}

// Adding first and rounding once at the end keeps the rounding errors of single lines out of a
// total.
TEST(Products, SumsOfProductsStayExact) {
  // 3 * 1.10 at 8.875 % plus 2.00 at 5.5 %: 0.2928750 + 0.1100000 exactly.
  const auto a = cents64::literal("3.30") * rate<5>::percent("8.875");
  // 5.5 % would fit in three places, but rate<5> gives this product scale 7 like the first one.
  // The counts are then 2928750 and 1100000, which add to 4028750.
  const auto b = cents64::literal("2.00") * rate<5>::percent("5.5");
  const auto total = a + b;
  EXPECT_EQ(text(total), "0.4028750");
  EXPECT_EQ(money::rescale<cents64>(total, rounding::half_even), cents64::literal("0.40"));
  // An amount of the product's Scale joins the sum exactly.
  using fine = money::fixed_decimal_64<7, -1'000'000'000'000, 1'000'000'000'000, 6, 7>;
  // One unit in the seventh place is a difference of one in the count, 4028750 - 1 = 4028749, so a
  // sum that had been rounded on the way would show here.
  EXPECT_EQ(text(total - fine::literal("0.0000001")), "0.4028749");
  EXPECT_EQ(text(-total), "-0.4028750");
  EXPECT_TRUE(a < total);
  EXPECT_TRUE(total == a + b);
}

// Each mode at the ties and beside them, for both signs.
TEST(Products, EveryModeAtTheTies) {
  // Amount and rate are kept as text, so that a row can be read as the decimal example it is and
  // is parsed exactly, with no binary fraction in between.
  struct row {
    const char* label;
    const char* amount;
    const char* rate;
    // The order has to match the modes array below, since the loop pairs the two by index.
    const char* want[5];  // half_away_from_zero, half_even, toward_zero, floor, ceil
  };
  const rounding modes[] = {rounding::half_away_from_zero, rounding::half_even,
                            rounding::toward_zero, rounding::floor, rounding::ceil};
  // The ties come with both signs, because floor and ceil swap roles below zero while toward_zero
  // and the half modes mirror: -0.045 is -0.05 by floor and -0.04 by ceil. The sign comes once
  // from the amount and once from the rate.
  const row rows[] = {
      {"0.045, even below", "0.75", "0.06", {"0.05", "0.04", "0.04", "0.04", "0.05"}},
      {"-0.045", "-0.75", "0.06", {"-0.05", "-0.04", "-0.04", "-0.05", "-0.04"}},
      {"0.055, even above", "1.10", "0.05", {"0.06", "0.06", "0.05", "0.05", "0.06"}},
      {"-0.055", "1.10", "-0.05", {"-0.06", "-0.06", "-0.05", "-0.06", "-0.05"}},
      {"0.0451, past the tie", "0.82", "0.055", {"0.05", "0.05", "0.04", "0.04", "0.05"}},
      {"0.0449, short of it", "0.449", "0.1", {"0.04", "0.04", "0.04", "0.04", "0.05"}},
      {"exact", "2.00", "0.5", {"1.00", "1.00", "1.00", "1.00", "1.00"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.label);
    using mills = money::fixed_decimal_64<3, -1'000'000'000, 1'000'000'000, 7, 3>;
    // One of the two variables is filled for a row, by the number of decimals in its amount; the
    // other keeps its default and is not used.
    cents64 a;
    mills m;
    const std::string_view at(r.amount);
    // True when more than two digits follow the point: 0.449 has 5 characters and its point at 1,
    // and 5 > 4. The amounts in the table must contain a point, since for a text without one find
    // gives npos, and npos + 3 wraps round to 2.
    const bool three = at.size() > at.find('.') + 3;
    // A row that does not parse ends the test here, before a default value could be compared as
    // though it were the row's amount.
    ASSERT_EQ(three ? from_chars(at.data(), at.data() + at.size(), m).ec
                    : from_chars(at.data(), at.data() + at.size(), a).ec,
              std::errc{});
    rate<3> k;
    // from_chars takes a pointer to the end of the text, so the length is measured first. Fewer
    // decimals than the rate's three are accepted: 0.06 is read as 0.060.
    ASSERT_EQ(from_chars(r.rate, r.rate + std::char_traits<char>::length(r.rate), k).ec,
              std::errc{});
    for (int i = 0; i < 5; ++i) {
      // Both branches round to cents but from different exact scales: 2 + 3 = 5 for a cents amount
      // and 3 + 3 = 6 for a mills amount.
      const cents64 got = three ? money::multiply<cents64>(m, k, modes[i])
                                : money::multiply<cents64>(a, k, modes[i]);
      EXPECT_EQ(text(got), r.want[i]) << "mode " << i;
    }
  }
}

// Tells two failures apart. An overflow check fails when a result leaves its word, as three times
// a count near 2^126 does, being above 2^127. A range check fails when the word could hold the
// result but the type does not allow it: 100000.00 * 1.01 is a count of 10,100,000, past the top
// of dollars, and -0.01 lies below its zero.
TEST(Products, TheEndsOfTheWordsAreExactOrNamedFailures) {
  const auto most = cents64::from_count(std::numeric_limits<std::int64_t>::max());
  // Negating the largest count gives the lowest rate there is, because a rate refuses the least
  // int64.
  const auto least = rate<0>::from_count(-std::numeric_limits<std::int64_t>::max());
  // (2^63 - 1)^2 is exact in the wide word.
  const auto p = most * least;
  // The cast comes before the multiplication, so the expected value is computed in 128 bits and
  // not in the 64-bit word it would overflow.
  EXPECT_EQ(p.count(), -static_cast<wide>(most.count()) * most.count());
  EXPECT_EQ(text(p), "-850705917302346158473969077842325012.49");
  // A product times a rate may leave the word: checked at the caller's line.
  // clang-format off
  EXPECT_FAILURE((void)(p * rate<0>::literal("3")), &rt::constraint_error, at_line(__LINE__, "overflow check failed"));
  // clang-format on
  // clang-format off
  EXPECT_FAILURE((void)money::rescale<cents64>(p, rounding::floor), &rt::constraint_error, at_line(__LINE__, "overflow check failed"));
  // clang-format on
  // clang-format off
  EXPECT_FAILURE((void)money::multiply<cents64>(most, rate<1>::literal("1.1"), rounding::floor), &rt::constraint_error, at_line(__LINE__, "overflow check failed"));
  // clang-format on
  // Beyond the type's range, within its word: the range check.
  // clang-format off
  EXPECT_FAILURE((void)money::multiply<dollars>(dollars::literal("100000.00"), rate<2>::literal("1.01"), rounding::toward_zero), &rt::constraint_error, at_line(__LINE__, "range check failed"));
  // clang-format on
  // clang-format off
  EXPECT_FAILURE((void)money::multiply<dollars>(dollars::literal("0.01"), rate<2>::literal("-1"), rounding::toward_zero), &rt::constraint_error, at_line(__LINE__, "range check failed"));
  // clang-format on
  // A rounding to zero of the tiniest products, in every direction.
  const auto tiny = money::wide_decimal<60>::from_count(1);
  // The value is 10^-60, so going to two places means dividing by 10^58, a power of ten that does
  // not fit in 128 bits. The directed modes must still see that the value is not zero: ceil gives
  // a whole cent.
  EXPECT_EQ(money::rescale<cents64>(tiny, rounding::ceil), cents64::literal("0.01"));
  EXPECT_EQ(money::rescale<cents64>(tiny, rounding::floor), cents64::literal("0.00"));
  // Below zero floor moves away from zero, so the same tiny size gives -0.01 here, where it gave
  // 0.00 for the positive value.
  EXPECT_EQ(money::rescale<cents64>(-tiny, rounding::floor), cents64::literal("-0.01"));
  EXPECT_EQ(money::rescale<cents64>(-tiny, rounding::half_away_from_zero),
            cents64::literal("0.00"));
  // The least wide count has no negation.
  const auto bottom = money::wide_decimal<2>::from_count(std::numeric_limits<wide>::min());
  // clang-format off
  EXPECT_FAILURE((void)(-bottom), &rt::constraint_error, at_line(__LINE__, "overflow check failed"));
  // clang-format on
  // clang-format off
  EXPECT_FAILURE((void)(bottom - cents64::literal("0.01")), &rt::constraint_error, at_line(__LINE__, "overflow check failed"));
  // clang-format on
}

// The static_asserts show that rate arithmetic can run at compile time; the failures below need
// run time, since they check the message raised.
TEST(Rates, AddCompareAndFailAtTheCallersLine) {
  constexpr auto a = rate<2>::literal("0.50");
  static_assert(a + a == rate<2>::literal("1.00"));
  static_assert(a - rate<2>::literal("0.75") == rate<2>::literal("-0.25"));
  static_assert(-a < a);
  static_assert(rate<5>::percent("100") == rate<5>::literal("1"));
  // A rate without decimals still takes a percentage that is a whole multiple of 100.
  static_assert(rate<0>::percent("300") == rate<0>::literal("3"));
  // -top can be held, yet -top - 1 must fail although the 64-bit word has room for it: it would be
  // the least int64, which lies outside a rate's symmetric range. Arithmetic reports this as an
  // overflow, from_count as a failed range check.
  const auto top = rate<0>::from_count(std::numeric_limits<std::int64_t>::max());
  // clang-format off
  EXPECT_FAILURE((void)(top + rate<0>::literal("1")), &rt::constraint_error, at_line(__LINE__, "overflow check failed"));
  // clang-format on
  // clang-format off
  EXPECT_FAILURE((void)(-top - rate<0>::literal("1")), &rt::constraint_error, at_line(__LINE__, "overflow check failed"));
  // clang-format on
  // clang-format off
  EXPECT_FAILURE((void)rate<3>::from_count(std::numeric_limits<std::int64_t>::min()), &rt::constraint_error, at_line(__LINE__, "range check failed"));
  // clang-format on
}

// What to_chars writes, from_chars must read back as the same rate, and a text that is not exactly
// such a value is refused with the place where reading stopped.
TEST(Rates, TextRoundTripsStrictly) {
  EXPECT_EQ(text(rate<5>::percent("8.875")), "0.08875");
  // A whole rate is still written with a point and one digit after it.
  EXPECT_EQ(text(rate<0>::literal("-7")), "-7.0");
  EXPECT_EQ(text(rate<18>::from_count(std::numeric_limits<std::int64_t>::max())),
            "9.223372036854775807");
  std::ostringstream s;
  // The sign counts towards the width: +0.055 takes six characters, and left adjustment puts the
  // four blanks after it.
  s << std::showpos << std::setw(10) << std::left << rate<3>::literal("0.055");
  EXPECT_EQ(s.str(), "+0.055    ");
  // The fixed seed makes the sequence the same on each run, so a failure can be repeated.
  std::mt19937_64 gen(7);
  for (int i = 0; i < 2000; ++i) {
    // Shifting by a random 0 to 63 spreads the counts over all magnitudes; without it nearly every
    // value would have close to 19 digits and short ones would hardly be met.
    const auto r = rate<9>::from_count(static_cast<std::int64_t>(gen() >> (gen() % 64)) *
                                       (gen() % 2 ? 1 : -1));
    // chars_room gives the buffer size for the type's text. The text is not taken as terminated:
    // its end is w.ptr, which is handed to from_chars as the limit.
    char buffer[money::chars_room<rate<9>>];
    const auto w = to_chars(buffer, buffer + sizeof buffer, r);
    ASSERT_EQ(w.ec, std::errc{});
    rate<9> back;
    ASSERT_EQ(from_chars(buffer, w.ptr, back).ec, std::errc{});
    EXPECT_EQ(back, r);
  }
  // at is the offset from the start of the text at which the returned pointer must stand.
  struct row {
    const char* label;
    const char* text;
    std::errc ec;
    std::ptrdiff_t at;
  };
  // With three places allowed, 0.0887 stops at its fourth decimal, offset 5. The row past the word
  // would need the count 9223372036854775808, one more than an int64 holds; its digits are well
  // formed, so the pointer stands at the end of the text, offset 20.
  const row refused[] = {
      {"a place too many", "0.0887", std::errc::invalid_argument, 5},
      {"a percent sign", "8%", std::errc::invalid_argument, 1},
      {"past the word", "9223372036854775.808", std::errc::result_out_of_range, 20},
      {"nothing", "", std::errc::invalid_argument, 0},
  };
  for (const row& r : refused) {
    SCOPED_TRACE(r.label);
    // Starts from a value no row contains, so that a write to x on failure would be noticed.
    rate<3> x = rate<3>::literal("1");
    const std::string_view t(r.text);
    const auto got = from_chars(t.data(), t.data() + t.size(), x);
    EXPECT_EQ(got.ec, r.ec);
    EXPECT_EQ(got.ptr - t.data(), r.at);
    EXPECT_EQ(x, rate<3>::literal("1"));
  }
  // 0.055 needs five characters, one more than there are.
  char small[4];
  EXPECT_EQ(to_chars(small, small + 4, rate<3>::literal("0.055")).ec, std::errc::value_too_large);
}

// A quotient of two amounts seldom ends within the places of the rate, so the caller names the
// rounding. A zero divisor fails, and so does a quotient too large for the rate's word: 10 at 18
// places is the count 10^19, above the int64 limit of about 9.22 * 10^18.
TEST(Ratios, AreRatesRoundedAsNamed) {
  // A margin: 30.00 of 120.00 is 0.25; a third in every direction.
  EXPECT_EQ(money::ratio<rate<4>>(dollars::literal("30.00"), dollars::literal("120.00"),
                                  rounding::half_even),
            rate<4>::literal("0.25"));
  const auto one = cents64::literal("1.00");
  const auto three = cents64::literal("3.00");
  EXPECT_EQ(text(money::ratio<rate<3>>(one, three, rounding::ceil)), "0.334");
  // For a negative quotient ceil moves towards zero, so the size is 0.333 where the positive third
  // gave 0.334.
  EXPECT_EQ(text(money::ratio<rate<3>>(-one, three, rounding::ceil)), "-0.333");
  EXPECT_EQ(text(money::ratio<rate<3>>(-one, three, rounding::floor)), "-0.334");
  // 0.25 is a tie at one place: half even keeps the even digit 2, and half away from zero, next,
  // goes to 3.
  EXPECT_EQ(text(money::ratio<rate<1>>(cents64::literal("0.25"), cents64::literal("1.00"),
                                       rounding::half_even)),
            "0.2");
  EXPECT_EQ(text(money::ratio<rate<1>>(cents64::literal("0.25"), cents64::literal("1.00"),
                                       rounding::half_away_from_zero)),
            "0.3");
  // The ratio of unconstrained values of the same kind.
  EXPECT_EQ(text(money::ratio<rate<2>>(one - three, three + three, rounding::toward_zero)),
            "-0.33");
  // clang-format off
  EXPECT_FAILURE((void)money::ratio<rate<2>>(one, one - one, rounding::floor), &rt::constraint_error, at_line(__LINE__, "divide by zero"));
  // clang-format on
  // clang-format off
  EXPECT_FAILURE((void)money::ratio<rate<18>>(cents64::literal("10.00"), one, rounding::floor), &rt::constraint_error, at_line(__LINE__, "overflow check failed"));
  // clang-format on
}

// The total is checked against the element type, not each step on the way, and an empty range
// gives zero.
TEST(Sums, OfARangeCheckOnceAtTheEnd) {
  // Four times 25000.00 is exactly the top of dollars and passes; the fifth line makes 125000.00,
  // which does not.
  const std::vector<dollars> lines(4, dollars::literal("25000.00"));
  EXPECT_EQ(money::sum(lines), dollars::literal("100000.00"));
  const std::vector<dollars> too_many(5, dollars::literal("25000.00"));
  // clang-format off
  EXPECT_FAILURE((void)money::sum(too_many), &rt::constraint_error, at_line(__LINE__, "range check failed"));
  // clang-format on
  // Partial sums beyond the word are fine when the whole fits.
  const auto top = cents64::from_count(std::numeric_limits<std::int64_t>::max());
  // Negating an amount gives an unconstrained value, so checked is needed to make it a cents64
  // again.
  const auto low = cents64::checked(-top);
  // The first two elements already add to nearly 2^64, outside the 64-bit word, and the next two
  // bring the sum back, so the order of the elements does not decide whether it succeeds.
  const std::vector<cents64> swing = {top, top, low, low, cents64::literal("1.00")};
  EXPECT_EQ(money::sum(swing), cents64::literal("1.00"));
  // Unconstrained elements have no narrower range to break, so a total that is too large is
  // reported as an overflow of the word.
  const std::vector<cents64::unconstrained> over = {top, top};
  // clang-format off
  EXPECT_FAILURE((void)money::sum(over), &rt::constraint_error, at_line(__LINE__, "overflow check failed"));
  // clang-format on
  EXPECT_EQ(money::sum(std::vector<dollars>{}), dollars::literal("0.00"));
}

TEST(UnconstrainedValues, HaveTheTextOfAmounts) {
  // What today's compiler rejected: a quotient straight onto a stream.
  std::ostringstream s;
  // setw holds for the next value alone, so the last one is padded to eight characters; its three
  // blanks follow the single blank written before it.
  s << money::divide(dollars::literal("100.00"), 3, rounding::half_even) << ' '
    << (dollars::literal("1.00") - dollars::literal("2.50")) << ' ' << std::setw(8)
    << cents64::literal("-0.05") * 2;
  EXPECT_EQ(s.str(), "33.33 -1.50    -0.10");
  const auto d = dollars::literal("1.00") - dollars::literal("2.50");
  // decltype(d) is const because d is, and the const is taken off before the type is handed to
  // chars_room.
  char buffer[money::chars_room<std::remove_const_t<decltype(d)>>];
  const auto w = to_chars(buffer, buffer + sizeof buffer, d);
  EXPECT_EQ(std::string_view(buffer, static_cast<std::size_t>(w.ptr - buffer)), "-1.50");
}

// The wide image is the 64-bit image for every count the 64-bit word holds,
// in both forms, at every Scale and number of places.
TEST(UnconstrainedValues, WideTextIsTheImageOfTheWord) {
  // Compares two writers on random layouts from a fixed seed; the 64-bit writer supplies the
  // wanted text.
  std::mt19937_64 gen(11);
  for (int i = 0; i < 20000; ++i) {
    std::int64_t c = static_cast<std::int64_t>(gen() >> (gen() % 64));
    if (gen() % 2) c = -c;
    // Random counts would practically never hit the two special values. Every 97th round forces
    // one: the least int64 when i is odd, as at 97, and zero when it is even, as at 0.
    if (i % 97 == 0) c = i % 2 ? std::numeric_limits<std::int64_t>::min() : 0;
    // Scales run from -4 to 19, so the layouts include counts that stand for multiples of 10000
    // and counts with more decimals than an int64 has digits.
    const int scale = static_cast<int>(gen() % 24) - 4;
    const int aft = static_cast<int>(gen() % 22);
    // Zero means the plain form, which at least two rounds in three take; the rest draw an
    // exponent width from 0 to 4.
    const int exp = gen() % 3 == 0 ? static_cast<int>(gen() % 5) : 0;
    char want[money::text_room];
    char got[money::text_room];
    // The wide writer takes no fore argument, so the 64-bit writer is given 0 to match it.
    const int n = money::detail::write_image(c, scale, 0, aft, exp, want);
    const int m = money::detail::write_wide_image(c, scale, aft, exp, got);
    ASSERT_EQ(std::string_view(got, static_cast<std::size_t>(m)),
              std::string_view(want, static_cast<std::size_t>(n)))
        << c << " scale " << scale << " aft " << aft << " exp " << exp;
  }
  // Beyond the 64-bit word there is no second writer to compare with, so the largest wide count is
  // checked against its known digits.
  const auto top = money::wide_decimal<38>::from_count(std::numeric_limits<wide>::max());
  EXPECT_EQ(text(top), "1.70141183460469231731687303715884105727");
  // A negative scale multiplies: -12 at scale -3 is -12 * 1000.
  EXPECT_EQ(text(money::wide_decimal<-3>::from_count(-12)), "-12000.0");
}

// Ten cents over 1, 2 and 4 give whole shares of 1, 2 and 5 cents, which leaves two cents. In
// order they go to the first two parts, making 2, 3, 5. By largest remainder they go to the second
// and third, whose remainders 6/7 and 5/7 beat 3/7, making 1, 3, 6. Either way the parts add up to
// the total. Ratios that are all zero, a negative ratio, and ratios whose sum reaches 2^63 fail
// the range check.
TEST(Allocation, LargestRemainderGoesToTheLargestRemainders) {
  const auto in_order = money::allocate(dollars::literal("0.10"), {1, 2, 4});
  const auto largest =
      money::allocate(dollars::literal("0.10"), {1, 2, 4}, money::largest_remainder);
  // Exact shares 0.0142857.., 0.0285714.., 0.0571428..
  ASSERT_EQ(in_order.size(), 3u);
  EXPECT_EQ(text(in_order[0]) + " " + text(in_order[1]) + " " + text(in_order[2]),
            "0.02 0.03 0.05");
  EXPECT_EQ(text(largest[0]) + " " + text(largest[1]) + " " + text(largest[2]), "0.01 0.03 0.06");
  // Ties go to the first; a part of ratio 0 stays 0; a negative total.
  const auto ties =
      money::allocate(cents64::literal("-1.00"), {1, 0, 1, 1}, money::largest_remainder);
  // -100 cents over three equal ratios is -33 each with -1 left, and the first part takes it.
  EXPECT_EQ(text(ties[0]) + " " + text(ties[1]) + " " + text(ties[2]) + " " + text(ties[3]),
            "-0.34 0.00 -0.33 -0.33");
  // clang-format off
  EXPECT_FAILURE((void)money::allocate(dollars::literal("1.00"), {0, 0}, money::largest_remainder), &rt::constraint_error, at_line(__LINE__, "range check failed"));
  // clang-format on
  // clang-format off
  EXPECT_FAILURE((void)money::allocate(dollars::literal("1.00"), {1, -1}, money::largest_remainder), &rt::constraint_error, at_line(__LINE__, "range check failed"));
  // clang-format on
  const std::vector<std::uint64_t> huge = {std::uint64_t{1} << 62, std::uint64_t{1} << 62};
  // clang-format off
  EXPECT_FAILURE((void)money::allocate(dollars::literal("1.00"), huge, money::largest_remainder), &rt::constraint_error, at_line(__LINE__, "range check failed"));
  // clang-format on
}

// The checks are static_asserts, so a wrong limit stops the build and the test has nothing to do
// at run time.
TEST(Limits, DescribeEveryType) {
  using L = std::numeric_limits<dollars>;
  static_assert(L::is_specialized && L::is_exact && !L::is_integer && L::is_bounded);
  // digits counts the decimal digits that can be held whatever they are: the top count 10,000,000
  // has eight, but 99,999,999 would not fit, so it is 7.
  static_assert(L::radix == 10 && L::digits == 7 && !L::is_signed);
  // min is the lowest value, as for integers, and not the smallest positive one, as for floating
  // types.
  static_assert(L::min() == dollars::literal("0.00") && L::lowest() == L::min());
  static_assert(L::max() == dollars::literal("100000.00"));
  static_assert(L::epsilon() == dollars::literal("0.01"));
  using C = std::numeric_limits<cents64>;
  // The largest int64 has 19 digits, but not every number of 19 digits fits, hence 18.
  static_assert(C::is_signed && C::digits == 18);
  static_assert(C::max().count() == std::numeric_limits<std::int64_t>::max());
  using R = std::numeric_limits<rate<5>>;
  static_assert(R::epsilon() == rate<5>::literal("0.00001") && R::digits == 18);
  // The range of a rate is symmetric, unlike that of the unconstrained value below, which reaches
  // down to the least int64.
  static_assert(R::lowest() == -R::max());
  using U = std::numeric_limits<cents64::unconstrained>;
  static_assert(U::min().count() == std::numeric_limits<std::int64_t>::min());
}

}  // namespace

namespace {

// Widening loses nothing and is implicit; narrowing is a checked store.
TEST(Widening, IsImplicitWhereItLosesNothing) {
  // Both types have scale 2 and the range of cents64 contains that of dollars, so no value can be
  // lost; the other way could fail, so it must be written out.
  static_assert(std::is_convertible_v<dollars, cents64>);
  static_assert(!std::is_convertible_v<cents64, dollars>);
  static_assert(std::is_convertible_v<dollars::unconstrained, cents64::unconstrained>);
  static_assert(!std::is_convertible_v<cents64::unconstrained, dollars::unconstrained>);
  using mills = money::fixed_decimal_64<3, 0, 1'000'000, 7, 3>;
  static_assert(!std::is_convertible_v<dollars, mills>);  // another Scale: rescale
  const dollars d = dollars::literal("99999.99");
  cents64 c = d;
  EXPECT_EQ(c, cents64::literal("99999.99"));
  c += d;
  // c holds 199999.98 after the addition above, and two more make 399999.96, four times d. That is
  // beyond dollars, which the failing store below needs.
  c.store(c + cents64(d) + cents64(d));
  EXPECT_EQ(c, cents64::literal("399999.96"));
  dollars back;
  // clang-format off
  EXPECT_FAILURE(back.store(c), &rt::constraint_error, at_line(__LINE__, "range check failed"));
  // clang-format on
  back.store(c - c + cents64(d));
  // c - c + d passes because the range check looks at the final value, not at the terms it came
  // from.
  EXPECT_EQ(back, d);
  EXPECT_EQ(dollars::checked(cents64(d)), d);
}

}  // namespace
