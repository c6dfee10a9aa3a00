// Amounts as ICU's formatter writes them for five locales, exact to the
// last place (ICU is given the decimal string), and read back by ICU's parse
// exactly or refused with the place of the fault.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include <coinfold/money/amount.h>
#include <coinfold/money/dollars.h>
#include <coinfold/money/icu.h>
#include <coinfold/runtime/io_exceptions.h>
#include "tests/support/failure.h"

namespace {

namespace money = coinfold::money;

// U+00A0 no-break space, U+202F narrow no-break space, U+FFE5 fullwidth yen.
#define NBSP "\xC2\xA0"
// Each mark stands as its own literal between the digits, since a hex escape takes in every hex
// digit after it: written as one string, the 234 after \xAF would become part of that escape.
#define NNBSP "\xE2\x80\xAF"

TEST(Icu, TheLocalesWriteTheirNumbers) {
  const struct {
    const char* locale;
    const char* number;
    const char* small;
    const char* euros;
    // Taken from 1234.56, not from the amount of the other columns.
    const char* yen;
    const char* dollars;
  } cases[] = {
      {"en_US", "1,234,567.89", "-0.005",
       "\xE2\x82\xAC"
       "1,234,567.89",
       "\xC2\xA5"
       "1,235",
       "-$1,234,567.89"},
      {"de_DE", "1.234.567,89", "-0,005", "1.234.567,89" NBSP "\xE2\x82\xAC",
       "1.235" NBSP "\xC2\xA5", "-1.234.567,89" NBSP "$"},
      {"fr_FR", "1" NNBSP "234" NNBSP "567,89", "-0,005",
       "1" NNBSP "234" NNBSP "567,89" NBSP "\xE2\x82\xAC", "1" NNBSP "235" NBSP "JPY",
       "-1" NNBSP "234" NNBSP "567,89" NBSP "$US"},
      {"hi_IN", "12,34,567.89", "-0.005",
       "\xE2\x82\xAC"
       "12,34,567.89",
       "JP\xC2\xA5"
       "1,235",
       "-$12,34,567.89"},
      {"ja_JP", "1,234,567.89", "-0.005",
       "\xE2\x82\xAC"
       "1,234,567.89",
       "\xEF\xBF\xA5"
       "1,235",
       "-$1,234,567.89"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    // The value is the count divided by ten to the Scale: 123456789 at Scale 2 is 1234567.89.
    EXPECT_EQ(money::localized_number(123'456'789, 2, c.locale), c.number);
    EXPECT_EQ(money::localized_number(-5, 3, c.locale), c.small);
    EXPECT_EQ(money::localized_currency(123'456'789, 2, "EUR", c.locale), c.euros);
    // JPY has no places: 1234.56 is rounded, half away from zero, as ICU lays it out.
    EXPECT_EQ(money::localized_currency(123'456, 2, "JPY", c.locale), c.yen);
    // The negative amount fixes where the sign goes: ahead of the currency mark in en_US, ahead of
    // the digits in de_DE, where the mark comes last.
    EXPECT_EQ(money::localized_currency(-123'456'789, 2, "USD", c.locale), c.dollars);
  }
}

TEST(Icu, TheMoneyTypesAndAmountsOfACurrency) {
  // The type brings its own Scale, so the count 300000 is 3000.00 and both zero places are
  // written.
  EXPECT_EQ(money::localized_number(money::dollars::from_count(300'000), "de_DE"), "3.000,00");
  // In hi_IN only the last group before the point has three digits; those to its left have two.
  EXPECT_EQ(money::localized_number(money::cents64::from_count(-123'456'789'012), "hi_IN"),
            "-1,23,45,67,890.12");
  const auto price = money::amount<"EUR">::literal("1234567.89");
  EXPECT_EQ(money::localized_currency(price, "de_DE"), "1.234.567,89" NBSP "\xE2\x82\xAC");
  const auto yen = money::amount<"JPY">::literal("1235");
  EXPECT_EQ(money::localized_currency(yen, "en_US"),
            "\xC2\xA5"
            "1,235");
  // The call names no currency: any_amount carries the one it was made from.
  EXPECT_EQ(money::localized_currency(money::any_amount(price), "en_US"),
            "\xE2\x82\xAC"
            "1,234,567.89");
  // Half away from zero at the currency's places, on either side of zero.
  EXPECT_EQ(money::localized_currency(50, 2, "JPY", "en_US"),
            "\xC2\xA5"
            "1");
  // -2.50 is a tie that tells the roundings apart: half to even would give -2.
  EXPECT_EQ(money::localized_currency(-250, 2, "JPY", "en_US"),
            "-\xC2\xA5"
            "3");
  // A negative Scale: hundreds.
  EXPECT_EQ(money::localized_number(12'345, -2, "en_US"), "1,234,500");
}

TEST(Icu, AParseIsExactOrNamesWhere) {
  const struct {
    const char* label;
    const char* text;
    int scale;
    const char* locale;
    std::errc ec;
    // Counted in bytes, not characters: the narrow no-break space takes three, so "1", the space
    // and "234,5" end at 9. On success it is the length of the text. A place too many and a count
    // out of range also give the end of the number, 9 and 26, while a stray letter gives its own
    // offset.
    std::size_t at;
    std::int64_t count;
  } cases[] = {
      {"German", "1.234.567,89", 2, "de_DE", std::errc{}, 12, 123'456'789},
      {"fewer places", "1.234.567,8", 2, "de_DE", std::errc{}, 11, 123'456'780},
      {"Indian groups", "-12,34,567.89", 2, "hi_IN", std::errc{}, 13, -123'456'789},
      {"narrow no-break spaces", "1" NNBSP "234,5", 2, "fr_FR", std::errc{}, 9, 123'450},
      {"a place too many", "1,234.567", 2, "en_US", std::errc::invalid_argument, 9, 0},
      {"past a 64-bit count", "99,999,999,999,999,999,999", 0, "en_US",
       std::errc::result_out_of_range, 26, 0},
      {"a letter after the number", "1.234,5x", 2, "de_DE", std::errc::invalid_argument, 7, 0},
      {"no number", "abc", 2, "en_US", std::errc::invalid_argument, 0, 0},
      {"an exponent is not read", "1E3", 2, "en_US", std::errc::invalid_argument, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const money::localized_parse r = money::parse_localized_number(c.text, c.scale, c.locale);
    EXPECT_EQ(r.ec, c.ec);
    EXPECT_EQ(r.at, c.at);
    // A refused text is held to its error and place only; the 0 in those rows is never compared.
    if (c.ec == std::errc{}) {
      EXPECT_EQ(r.count, c.count);
    }
  }
  const auto euros =
      money::parse_localized_currency("1.234.567,89" NBSP "\xE2\x82\xAC", 2, "EUR", "de_DE");
  EXPECT_EQ(euros.ec, std::errc{});
  EXPECT_EQ(euros.count, 123'456'789);
}

TEST(Icu, AnInvalidCurrencyCodeIsAUseError) {
  // A currency code has three letters. The formatter has no error code to return, so ICU's status
  // arrives as an exception that names it.
  EXPECT_FAILURE((void)money::localized_currency(1, 2, "EURO", "en_US"),
                 &coinfold::runtime::use_error, "ICU: U_ILLEGAL_ARGUMENT_ERROR");
}

// 10 000 random amounts of every size per locale, as a number and in euros, read back to the
// same count.
TEST(Icu, EveryAmountReadsBack) {
  // The fixed seed, with remainders in place of a library distribution, draws the same amounts on
  // every platform.
  std::mt19937_64 rng(2606);
  for (const char* locale : {"en_US", "de_DE", "fr_FR", "hi_IN", "ja_JP"}) {
    for (int i = 0; i < 10'000; ++i) {
      const int digits = 1 + static_cast<int>(rng() % 18);
      std::int64_t count = static_cast<std::int64_t>(rng() % 1'000'000'000'000'000'000u);
      // Evens out the sizes: the draw is below 10^18, and 18 - digits divisions leave at most that
      // many digits. With digits 3, fifteen divisions leave a count below 1000. Undivided, about
      // nine draws in ten would have all 18 digits.
      for (int k = digits; k < 18; ++k) count /= 10;
      if (rng() % 2) count = -count;
      SCOPED_TRACE(::testing::Message() << locale << " " << count);
      const std::string number = money::localized_number(count, 2, locale);
      const money::localized_parse n = money::parse_localized_number(number, 2, locale);
      ASSERT_EQ(n.ec, std::errc{}) << number;
      ASSERT_EQ(n.count, count) << number;
      // Euros have two places, the same as the Scale, so nothing is rounded away and the count can
      // come back exactly; yen would lose the cents.
      const std::string euros = money::localized_currency(count, 2, "EUR", locale);
      const money::localized_parse e = money::parse_localized_currency(euros, 2, "EUR", locale);
      ASSERT_EQ(e.ec, std::errc{}) << euros;
      ASSERT_EQ(e.count, count) << euros;
    }
  }
}

}  // namespace
