// Currencies in the type and at run time: the table, amount<C> and its
// checks, products and conversion, the text with the code and its strict
// parse, any_amount and its checks, each failure with its message at the
// caller's line.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include <coinfold/money/amount.h>
#include <coinfold/money/currency.h>
#include <coinfold/money/exchange.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>
#include "tests/support/failure.h"

namespace {

namespace rt = coinfold::runtime;
namespace money = coinfold::money;
using money::amount;
using money::any_amount;
using money::code_place;
using money::currency;
using money::rate;
using money::rounding;
using usd = amount<"USD">;
using eur = amount<"EUR">;
using jpy = amount<"JPY">;
using kwd = amount<"KWD">;

std::string at_line(int line, const char* reason) {
  return "money_currency_test.cpp:" + std::to_string(line) + " " + reason;
}

// Goes through operator<<, which writes an amount<C> as the bare number, "79.00", but an
// any_amount with its code, "USD 12.50".
template <class T>
std::string text(T x) {
  std::ostringstream s;
  s << x;
  return s.str();
}

TEST(Currencies, TheTableByCodeAndNumber) {
  struct row {
    const char* code;
    int numeric;
    int minor_units;
  };
  // The rows cover 0, 2, 3 and 4 minor units, and -1 for a currency that has none. The number of
  // BHD is written 48 because 048 would be an invalid octal literal.
  const row rows[] = {{"JPY", 392, 0}, {"USD", 840, 2}, {"EUR", 978, 2},  {"BHD", 48, 3},
                      {"KWD", 414, 3}, {"CLF", 990, 4}, {"XAU", 959, -1}, {"CHF", 756, 2}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.code);
    const auto c = currency::find(r.code);
    // ASSERT leaves the test here, before an empty result is dereferenced below.
    ASSERT_TRUE(c);
    EXPECT_EQ(c->code(), r.code);
    EXPECT_EQ(c->numeric(), r.numeric);
    EXPECT_EQ(c->minor_units(), r.minor_units);
    EXPECT_EQ(currency::find(r.numeric), c);
  }
  // The lookup is exact: small letters, a code too short or too long and the empty text all find
  // nothing.
  for (const char* unknown : {"ABC", "usd", "US", "USDX", ""})
    EXPECT_FALSE(currency::find(unknown));
  EXPECT_FALSE(currency::find(0));
  EXPECT_FALSE(currency::find(1000));
  // In the order of the codes, each code and each numeric code once.
  std::unordered_set<int> numerics;
  // Starts empty, which sorts before every code, so the first entry passes. The comparison is
  // strict, so a repeated code fails as well as one out of order.
  std::string_view before;
  for (const auto& e : currency::table()) {
    EXPECT_LT(before, std::string_view(e.code, 3));
    before = std::string_view(e.code, 3);
    // insert gives false in second when the number was already there.
    EXPECT_TRUE(numerics.insert(e.numeric).second) << e.code;
  }
  EXPECT_GT(currency::table().size(), 150u);
  static_assert(currency::of<"EUR">().numeric() == 978);
  static_assert(usd::scale == 2 && jpy::scale == 0 && kwd::scale == 3 && amount<"CLF">::scale == 4);
}

TEST(Amounts, InTheirCurrencyAddCheckAndStore) {
  const auto price = usd::literal("19.95");
  usd total = usd::literal("0.00");
  total += price;
  // Three prices are 59.85, so the total runs 19.95, 79.80 and, after the subtraction, 79.00.
  total += price * 3;
  total -= usd::literal("0.80");
  EXPECT_EQ(text(total), "79.00");
  EXPECT_TRUE(total > price);
  const auto rest = total - price;  // unconstrained, in dollars
  usd kept;
  // Needs no rounding mode, since a difference of dollar amounts keeps two places: 79.00 less
  // 19.95 is 59.05.
  kept.store(rest);
  EXPECT_EQ(kept, usd::literal("59.05"));
  EXPECT_EQ(text(-price), "-19.95");
  EXPECT_EQ(text(money::divide(usd::literal("100.00"), 3, rounding::half_even)), "33.33");
  // The hash is that of the count in minor units, 1995 for 19.95.
  EXPECT_EQ(std::hash<usd>{}(price), std::hash<std::int64_t>{}(1995));
  const auto top = usd::from_count(std::numeric_limits<std::int64_t>::max());
  // clang-format off
  EXPECT_FAILURE(total += top, &rt::constraint_error, at_line(__LINE__, "range check failed"));
  // A bare + has no target range to fail, so leaving the word is reported as overflow, while +=
  // above reports the range of usd.
  EXPECT_FAILURE((void)(top + top), &rt::constraint_error, at_line(__LINE__, "overflow check failed"));
  // The lowest 64-bit value has no positive counterpart; with it refused, the negated count of a
  // usd still fits the word.
  EXPECT_FAILURE((void)usd::from_count(std::numeric_limits<std::int64_t>::min()), &rt::constraint_error, at_line(__LINE__, "range check failed"));
  // clang-format on
  EXPECT_EQ(total, usd::literal("79.00"));
  // Two prices added to the largest count go past the end, so the sum over these lines must fail.
  const std::vector<usd> lines = {price, price, top};
  // Negation gives an unconstrained value, and checked turns it back into a usd for the vector;
  // 19.95 + 19.95 - 19.95 leaves one price.
  EXPECT_EQ(money::sum(std::vector<usd>{price, price, usd::checked(-price)}), price);
  // clang-format off
  EXPECT_FAILURE((void)money::sum(lines), &rt::constraint_error, at_line(__LINE__, "range check failed"));
  // clang-format on
  static_assert(std::numeric_limits<jpy>::epsilon() == jpy::literal("1"));
  // epsilon here is the smallest step, one minor unit.
  static_assert(std::numeric_limits<kwd>::epsilon() == kwd::literal("0.001"));
  // The largest count has 19 digits, but not every 19-digit number fits, so the digits that can be
  // relied on are 18.
  static_assert(std::numeric_limits<usd>::is_signed && std::numeric_limits<usd>::digits == 18);
  EXPECT_EQ(text(jpy::literal("1500")), "1500");
  EXPECT_EQ(text(kwd::literal("1.005")), "1.005");
}

// A buffer exactly as long as the text takes it whole, one byte less takes
// nothing; the bytes around it stay as they were.
TEST(Amounts, TheirTextFitsABufferOfItsOwnLength) {
  // The text is written from buffer + 1, so that buffer[0] and the byte just after the room act as
  // guards. For "-19.95" with its full room of 6 these are bytes 0 and 7.
  const auto check = [](auto x, std::string_view expected) {
    SCOPED_TRACE(std::string(expected));
    for (std::size_t room : {expected.size(), expected.size() - 1}) {
      char buffer[40];
      std::fill(std::begin(buffer), std::end(buffer), '#');
      const auto r = money::to_chars(buffer + 1, buffer + 1 + room, x);
      if (room == expected.size()) {
        // Inside a lambda ASSERT leaves only this call, before r.ptr is used; the checks of the
        // other amounts still run.
        ASSERT_EQ(r.ec, std::errc{});
        EXPECT_EQ(std::string_view(buffer + 1, static_cast<std::size_t>(r.ptr - buffer - 1)),
                  expected);
      } else {
        // For "0" the shorter room is empty, and even that must be reported as too small.
        EXPECT_EQ(r.ec, std::errc::value_too_large);
      }
      EXPECT_EQ(buffer[0], '#');
      // With the shorter room this is the byte where the last character would have gone.
      EXPECT_EQ(buffer[1 + room], '#');
    }
  };
  check(jpy::literal("1500"), "1500");
  check(jpy::literal("-7"), "-7");
  check(jpy::literal("0"), "0");
  check(kwd::literal("1.005"), "1.005");
  check(usd::literal("-19.95"), "-19.95");
}

TEST(Amounts, TimesARateRoundOnceInTheirCurrency) {
  // 8.875 percent is 0.08875, five places, and with the two of the price the product keeps all
  // seven.
  const auto line = usd::literal("30.73") * rate<5>::percent("8.875");
  EXPECT_EQ(text(line), "2.7272875");
  EXPECT_EQ(money::rescale<usd>(line, rounding::half_even), usd::literal("2.73"));
  // 0.75 times 0.06 is 0.045, an exact tie, and half_even picks the even 0.04 over 0.05.
  EXPECT_EQ(money::multiply<usd>(usd::literal("0.75"), rate<2>::percent("6"), rounding::half_even),
            usd::literal("0.04"));
  EXPECT_EQ(money::ratio<rate<4>>(usd::literal("30.00"), usd::literal("120.00"), rounding::floor),
            rate<4>::literal("0.25"));
  // Products of one currency add exactly.
  const auto sum = line + usd::literal("19.95") * rate<5>::percent("5.5");
  // The exact sum is 2.7272875 + 1.09725 = 3.8245375, which gives 3.82. Rounding each product
  // first would give 2.73 + 1.10 = 3.83.
  EXPECT_EQ(money::rescale<usd>(sum, rounding::half_even), usd::literal("3.82"));
}

TEST(Exchange, ConvertsExactlyThenRoundsOnce) {
  const auto fx = money::exchange_rate<"USD", "EUR", 4>::literal("0.8937");
  // The exact product is 1103.326272, rounded once to the cent.
  const eur e = money::convert(usd::literal("1234.56"), fx, rounding::half_even);
  EXPECT_EQ(e, eur::literal("1103.33"));
  // To a currency of other minor units.
  const auto to_yen = money::exchange_rate<"USD", "JPY", 3>::literal("157.125");
  EXPECT_EQ(money::convert(usd::literal("10.01"), to_yen, rounding::half_even),
            jpy::literal("1573"));  // 1572.82125
  // floor goes down, not toward zero: -1572.82125 becomes -1573.
  EXPECT_EQ(money::convert(usd::literal("-10.01"), to_yen, rounding::floor), jpy::literal("-1573"));
  const auto back = money::inverse<6>(fx, rounding::half_even);
  static_assert(std::is_same_v<decltype(back), const money::exchange_rate<"EUR", "USD", 6>>);
  EXPECT_EQ(back.value(), rate<6>::literal("1.118944"));  // 1.1189437..
  // ceil lifts 1.1189.. to 1.12, where rounding to the nearest would give the same; the mode is
  // applied to the quotient, at the places asked for.
  EXPECT_EQ(money::inverse<2>(fx, rounding::ceil).value(), rate<2>::literal("1.12"));
  // A rate of zero can be made; only its inverse fails.
  const auto zero = money::exchange_rate<"USD", "EUR", 4>::literal("0");
  // clang-format off
  EXPECT_FAILURE((void)money::inverse<4>(zero, rounding::floor), &rt::constraint_error, at_line(__LINE__, "divide by zero"));
  EXPECT_FAILURE((void)money::convert(usd::from_count(std::numeric_limits<std::int64_t>::max()), money::exchange_rate<"USD", "EUR", 4>::literal("1.0001"), rounding::floor), &rt::constraint_error, at_line(__LINE__, "overflow check failed"));
  // A rate without places leaves the product with the two places of eur already, so there is
  // nothing to round away, yet the doubled count must still be caught.
  EXPECT_FAILURE((void)money::convert(usd::from_count(std::numeric_limits<std::int64_t>::max()), money::exchange_rate<"USD", "EUR", 0>::literal("2"), rounding::floor), &rt::constraint_error, at_line(__LINE__, "overflow check failed"));
  // clang-format on
}

TEST(Text, WithTheCodeOutAndStrictlyBack) {
  EXPECT_EQ(money::text_with_code(usd::literal("19.95")), "USD 19.95");
  EXPECT_EQ(money::text_with_code(usd::literal("-19.95"), code_place::after), "-19.95 USD");
  EXPECT_EQ(money::text_with_code(jpy::literal("1500"), code_place::after), "1500 JPY");
  EXPECT_EQ(money::text_with_code(any_amount(kwd::literal("2.500"))), "KWD 2.500");
  EXPECT_EQ(money::text_with_code(any_amount(jpy::literal("7"))), "JPY 7");
  EXPECT_EQ(money::parse_with_code<usd>("USD 19.95"), usd::literal("19.95"));
  // The parse takes no code_place: the code is accepted on either side, and the sign stays with
  // the number.
  EXPECT_EQ(money::parse_with_code<usd>("-19.95 USD"), usd::literal("-19.95"));
  // With any_amount the code in the text decides the currency, and so the three places.
  EXPECT_EQ(money::parse_with_code<any_amount>("19.950 KWD"), any_amount(kwd::literal("19.950")));
  EXPECT_EQ(money::parse_with_code<any_amount>("JPY 1500"), any_amount(jpy::literal("1500")));
  // "USD 19.95" takes nine characters, one more than there is room for.
  char small[8];
  EXPECT_EQ(to_chars(small, small + sizeof small, usd::literal("19.95"), code_place::before).ec,
            std::errc::value_too_large);
  struct row {
    const char* label;
    const char* text;
    int at;
  };
  // The offset points at the first character that cannot be accepted, or at the start of a code
  // that is not the one wanted. In "USD 19.955" the third decimal is at 9; in "19.95" the missing
  // code is reported at 5, the end of the text.
  const row refused[] = {
      {"another code first", "EUR 19.95", 0},
      {"another code after", "19.95 EUR", 6},
      {"a code in small letters", "19.95 usd", 6},
      {"no blank", "USD19.95", 3},
      {"two blanks", "USD  19.95", 4},
      {"a place too many", "USD 19.955", 9},
      {"a place too many, code after", "19.955 USD", 5},
      {"no code", "19.95", 5},
      {"a code too long", "19.95 USDX", 9},
      {"nothing after the code", "USD ", 4},
      {"empty", "", 0},
  };
  for (const row& r : refused) {
    SCOPED_TRACE(r.label);
    const std::string offset = "invalid amount text at offset " + std::to_string(r.at);
    // clang-format off
    EXPECT_FAILURE((void)money::parse_with_code<usd>(r.text), &rt::data_error, at_line(__LINE__, offset.c_str()));
    // clang-format on
  }
  // clang-format off
  EXPECT_FAILURE((void)money::parse_with_code<any_amount>("19.95 ABC"), &rt::data_error, at_line(__LINE__, "invalid amount text at offset 6"));
  // XAU is in the table but has no minor units, so the code itself is refused, at offset 0.
  EXPECT_FAILURE((void)money::parse_with_code<any_amount>("XAU 1.5"), &rt::data_error, at_line(__LINE__, "invalid amount text at offset 0"));
  // clang-format on
}

TEST(AnyAmounts, NeverMixCurrencies) {
  const any_amount a = usd::literal("10.00");
  const any_amount b = usd::literal("2.50");
  const any_amount e = eur::literal("2.50");
  EXPECT_EQ(text(a + b), "USD 12.50");
  EXPECT_EQ(text(a - b - b), "USD 5.00");
  EXPECT_EQ(text(-a), "USD -10.00");
  EXPECT_EQ(money::compare(a, b), std::strong_ordering::greater);
  EXPECT_EQ((a + b).to<usd>(), usd::literal("12.50"));
  // 1005 with three places is USD 1.005: the right currency, but one place more than usd has.
  const any_amount fine = any_amount::from_count(1005, 3, *currency::find("USD"));
  // clang-format off
  EXPECT_FAILURE((void)(a + e), &rt::constraint_error, at_line(__LINE__, "discriminant check failed"));
  // The places must agree as well as the currency, so two dollar amounts of different scale do not
  // mix either.
  EXPECT_FAILURE((void)(a - fine), &rt::constraint_error, at_line(__LINE__, "discriminant check failed"));
  EXPECT_FAILURE((void)money::compare(a, e), &rt::constraint_error, at_line(__LINE__, "discriminant check failed"));
  EXPECT_FAILURE((void)e.to<usd>(), &rt::constraint_error, at_line(__LINE__, "discriminant check failed"));
  EXPECT_FAILURE((void)fine.to<usd>(), &rt::constraint_error, at_line(__LINE__, "discriminant check failed"));
  // The count and the currency are fine here; it is the scale of 19 that is out of range.
  EXPECT_FAILURE((void)any_amount::from_count(1, 19, *currency::find("USD")), &rt::constraint_error, at_line(__LINE__, "range check failed"));
  // clang-format on
  // The run-time conversion checks the rate's currencies.
  const money::any_exchange_rate fx = money::exchange_rate<"USD", "EUR", 4>::literal("0.8937");
  EXPECT_EQ(text(money::convert(any_amount(usd::literal("1234.56")), fx, rounding::half_even)),
            "EUR 1103.33");
  // 1635 with one place is 163.5 yen for a euro, so the 2.50 of e come to 408.75 before rounding.
  const auto yen =
      money::any_exchange_rate::from_count(*currency::find("EUR"), *currency::find("JPY"), 1635, 1);
  EXPECT_EQ(text(money::convert(e, yen, rounding::half_even)), "JPY 409");  // 408.75
  // clang-format off
  EXPECT_FAILURE((void)money::convert(e, fx, rounding::floor), &rt::constraint_error, at_line(__LINE__, "discriminant check failed"));
  // clang-format on
}

}  // namespace
