// The strict parse of grouped text: what it takes, what it refuses and where,
// and that it writes nothing into the value on a refusal.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include <coinfold/money/chars.h>
#include <coinfold/money/dollars.h>
#include <coinfold/money/grouped_chars.h>
#include "tests/support/money_types.h"

namespace {

namespace money = coinfold::money;
using coinfold::testing::balance;
using coinfold::testing::hundreds;
using coinfold::testing::ledger;

// Runs the grouped parse over a whole string_view, with a comma unless a case names another
// separator. The tests below share one pattern: preset the value to a known count, parse, then
// check the error code, where ptr stopped and whether the count moved. The ptr that comes back
// points into the caller's characters, so the text has to outlive the result and offsets are
// measured from its data().
template <class T>
std::from_chars_result grouped(std::string_view text, T& x, char separator = ',') {
  return money::from_grouped_chars(text.data(), text.data() + text.size(), x, separator);
}

// Counts are in hundredths, so a text with fewer than two places is filled up: "12" gives 1200 and
// "1'234.5" gives 123450. Leading zeros are taken as long as they are grouped too, as in
// "0,001,234.00".
TEST(MoneyGroupedChars, TakesWhatTheWriterWrites) {
  const struct {
    const char* text;
    char separator;
    std::int64_t count;
  } cases[] = {
      {"1,234,567.89", ',', 123'456'789},
      {"1_234_567.89", '_', 123'456'789},
      {"-1,234,567.89", ',', -123'456'789},
      {"+12,345.00", ',', 1'234'500},
      {"999.99", ',', 99'999},
      {"0.05", ',', 5},
      {"0,001,234.00", ',', 123'400},
      {"-0,000.40", ',', -40},
      {"12", ',', 1'200},
      {"1,234", ',', 123'400},
      {"12,345,678,901,234,567.07", ',', 1'234'567'890'123'456'707},
      {"1'234.5", '\'', 123'450},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // No case has the count 7, so a parse that reports success without storing fails the count
    // check.
    ledger x = ledger::from_count(7);
    const std::string_view text = c.text;
    const auto r = grouped(text, x, c.separator);
    EXPECT_EQ(r.ec, std::errc{});
    EXPECT_EQ(r.ptr, text.data() + text.size());
    EXPECT_EQ(x.count(), c.count);
  }
}

// The offset is where the parse says the fault lies. A group of the wrong length is charged to a
// separator: "1,2345" stops at 1, the comma before the long group, and "1,23,456" at 4, the comma
// that closes the short one. Ungrouped digits stop where the first separator was due: "-1234567"
// needs a first group of one digit, so the offset is 2, counting the sign. The range failure alone
// points past the whole text, 29 characters long.
TEST(MoneyGroupedChars, NamesTheSeparatorOutOfPlace) {
  const struct {
    const char* label;
    const char* text;
    char separator;
    std::ptrdiff_t at;
    std::errc ec;
  } cases[] = {
      {"a separator first", ",123.00", ',', 0, std::errc::invalid_argument},
      {"after the sign", "-,123.00", ',', 1, std::errc::invalid_argument},
      {"last", "123,", ',', 3, std::errc::invalid_argument},
      {"last before the point", "1,234,.5", ',', 5, std::errc::invalid_argument},
      {"doubled", "1,,234", ',', 2, std::errc::invalid_argument},
      {"after the point", "1,234.5,6", ',', 7, std::errc::invalid_argument},
      {"a first group of four", "1234,567", ',', 4, std::errc::invalid_argument},
      {"a group of two", "1,23,456", ',', 4, std::errc::invalid_argument},
      {"a last group of four", "1,2345", ',', 1, std::errc::invalid_argument},
      {"a last group of two", "1,234,56.78", ',', 5, std::errc::invalid_argument},
      {"the other separator", "1_234", ',', 1, std::errc::invalid_argument},
      {"ungrouped four digits", "1234.5", ',', 1, std::errc::invalid_argument},
      {"ungrouped seven digits", "-1234567", ',', 2, std::errc::invalid_argument},
      {"ungrouped six digits", "123456.00", ',', 3, std::errc::invalid_argument},
      {"a place too many", "1,234.567", ',', 8, std::errc::invalid_argument},
      {"a letter after a group", "1,234x", ',', 5, std::errc::invalid_argument},
      {"no places after the point", "1,234.", ',', 6, std::errc::invalid_argument},
      {"a sign alone", "-", ',', 1, std::errc::invalid_argument},
      {"empty", "", ',', 0, std::errc::invalid_argument},
      {"out of range", "99,999,999,999,999,999,999.99", ',', 29, std::errc::result_out_of_range},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ledger x = ledger::from_count(7);
    const std::string_view text = c.text;
    const auto r = grouped(text, x, c.separator);
    EXPECT_EQ(r.ec, c.ec);
    EXPECT_EQ(r.ptr - text.data(), c.at);
    // The preset count survives both kinds of failure, the malformed text and the one out of
    // range.
    EXPECT_EQ(x.count(), 7);
  }
}

// Without a separator the grouped parse is from_chars, fault for fault, on every scale.
TEST(MoneyGroupedChars, AgreesWithFromCharsOnUngroupedText) {
  // No text here has more than three digits before the point. A longer ungrouped run is a fault
  // for the grouped parse, as "1234.5" shows above, so it does not belong in this list.
  const char* texts[] = {"0",    "12",     "-999",   "1.5",  "1.50",    "1.500",   "15.",
                         "15.x", "+0.001", "-0",     "x",    "1e3",     " 1",      "100",
                         "1.0",  "999.9",  "0.0005", "12.3", "100.001", "-999.999"};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    const std::string_view text = t;
    const char* const end = text.data() + text.size();
    // Both values start from the same count, so the comparison also holds on a refusal, when each
    // must still be 7.
    balance a = balance::from_count(7), b = balance::from_count(7);
    const auto ra = money::from_chars(text.data(), end, a);
    const auto rb = grouped(text, b);
    EXPECT_EQ(ra.ec, rb.ec);
    EXPECT_EQ(ra.ptr, rb.ptr);
    EXPECT_EQ(a.count(), b.count());
    hundreds h = hundreds::from_count(7), g = hundreds::from_count(7);
    const auto rh = money::from_chars(text.data(), end, h);
    const auto rg = grouped(text, g);
    EXPECT_EQ(rh.ec, rg.ec);
    EXPECT_EQ(rh.ptr, rg.ptr);
    EXPECT_EQ(h.count(), g.count());
  }
}

// Long runs of zeros and places leave the outcome as from_chars gives it for the same text.
TEST(MoneyGroupedChars, LongTexts) {
  // The same value goes through all the parses: the first sets it to 125, and the last check shows
  // that none of the three refusals after it changed that.
  ledger x = ledger::from_count(7);
  const std::string zeros = "0,000,000,000,000,000,000,000,000,000,000,000,000,000,000,001.25";
  auto r = grouped(zeros, x);
  EXPECT_EQ(r.ec, std::errc{});
  EXPECT_EQ(x.count(), 125);
  const std::string places = "1." + std::string(100, '0');
  r = grouped(places, x);
  EXPECT_EQ(r.ec, std::errc::invalid_argument);
  // Offset 4 is the third place, after "1.00". Zeros beyond the scale are refused like other
  // digits.
  EXPECT_EQ(r.ptr - places.data(), 4);
  const std::string huge = "1" + std::string(60, '0') + ".00";
  r = grouped(huge, x);
  EXPECT_EQ(r.ec, std::errc::invalid_argument);  // a first group of 61 digits
  // A one and twenty groups of zeros, 10 to the 60th, is grouped correctly, so only its size is at
  // fault and ptr goes to the end of the text.
  const std::string huge_grouped = "1" + [] {
    std::string s;
    for (int i = 0; i < 20; ++i) s += ",000";
    return s;
  }() + ".00";
  r = grouped(huge_grouped, x);
  EXPECT_EQ(r.ec, std::errc::result_out_of_range);
  EXPECT_EQ(r.ptr, huge_grouped.data() + huge_grouped.size());
  EXPECT_EQ(x.count(), 125);
}

}  // namespace
