// to_chars and from_chars of the money types: the text into a caller's
// buffer, the strict parse with the position of each refusal, the round
// trip of every amount, and parse_strict's failures.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <coinfold/money/chars.h>
#include <coinfold/money/dollars.h>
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
using whole = money::fixed_decimal<0, -100, 100, 4, 1>;
using fee = money::fixed_decimal<2, 100, 1000, 3, 2>;
constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t int64_min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();
using word = money::fixed_decimal<2, int32_min, int32_max, 9, 2>;
using word64 = money::fixed_decimal_64<2, int64_min, int64_max, 18, 2>;

template <class T>
std::string chars_of(T x) {
  char text[money::chars_room<T>];
  const auto r = to_chars(text, text + sizeof text, x);
  EXPECT_EQ(r.ec, std::errc{});
  return std::string(text, r.ptr);
}

TEST(MoneyToChars, TheLayoutWithoutLeadingBlanks) {
  struct {
    const char* label;
    std::string text;
    const char* want;
  } cases[] = {
      {"zero", chars_of(dollars::from_count(0)), "0.00"},
      {"one hundredth", chars_of(dollars::from_count(1)), "0.01"},
      {"the driver's total", chars_of(dollars::from_count(300'000)), "3000.00"},
      {"the top", chars_of(dollars::from_count(10'000'000)), "100000.00"},
      {"negative below 1", chars_of(balance::from_count(-5)), "-0.005"},
      {"the bottom of balance", chars_of(balance::from_count(-1'000'000)), "-1000.000"},
      {"the least int32", chars_of(word::from_count(int32_min)), "-21474836.48"},
      {"the largest int32", chars_of(word::from_count(int32_max)), "21474836.47"},
      {"the least int64", chars_of(word64::from_count(int64_min)), "-92233720368547758.08"},
      {"the 64-bit top", chars_of(ledger::from_count(9'000'000'000'000'000'000)),
       "90000000000000000.00"},
      {"a negative scale", chars_of(hundreds::from_count(1000)), "100000.0"},
      {"zero at a negative scale", chars_of(hundreds::from_count(0)), "0.0"},
      {"scale 0", chars_of(whole::from_count(-7)), "-7.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.text, c.want);
  }
}

// The image fits exactly; one character less is value_too_large with ptr at
// last; nothing is written outside [first, last) either way.
TEST(MoneyToChars, TheBufferEnds) {
  struct {
    std::int32_t count;
    const char* text;
  } cases[] = {{0, "0.00"}, {300'000, "3000.00"}, {10'000'000, "100000.00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto n = static_cast<std::ptrdiff_t>(std::strlen(c.text));
    for (const std::ptrdiff_t room : {n, n - 1, std::ptrdiff_t{0}}) {
      char buffer[32];
      std::memset(buffer, '#', sizeof buffer);
      char* const first = buffer + 8;
      const auto r = to_chars(first, first + room, dollars::from_count(c.count));
      if (room == n) {
        EXPECT_EQ(r.ec, std::errc{});
        EXPECT_EQ(r.ptr, first + n);
        EXPECT_EQ(std::string(first, r.ptr), c.text);
      } else {
        EXPECT_EQ(r.ec, std::errc::value_too_large);
        EXPECT_EQ(r.ptr, first + room);
      }
      for (char* g = buffer; g != first; ++g) EXPECT_EQ(*g, '#');
      for (char* g = first + room; g != buffer + sizeof buffer; ++g) EXPECT_EQ(*g, '#');
    }
  }
}

// One case of from_chars: the errc, the offset of ptr (the length of the
// text on success and for a range error) and the count on success.
template <class T>
void expect_from_chars(std::string_view text, std::errc ec, std::ptrdiff_t at,
                       typename T::rep count) {
  SCOPED_TRACE(std::string(text));
  // A copy without a terminator past its end, so a scan past last shows.
  std::string owned(text);
  const T before = T::from_count(T::last);
  T x = before;
  const auto r = from_chars(owned.data(), owned.data() + owned.size(), x);
  EXPECT_EQ(r.ec, ec);
  EXPECT_EQ(r.ptr - owned.data(), at);
  EXPECT_EQ(x.count(), ec == std::errc{} ? count : before.count());
}

constexpr std::errc ok{};
constexpr std::errc bad = std::errc::invalid_argument;
constexpr std::errc range = std::errc::result_out_of_range;

TEST(MoneyFromChars, DollarsAcceptedAndRefused) {
  struct {
    const char* text;
    std::errc ec;
    std::ptrdiff_t at;
    std::int32_t count;
  } cases[] = {
      {"0", ok, 1, 0},
      {"0.0", ok, 3, 0},
      {"0.00", ok, 4, 0},
      {"3000", ok, 4, 300'000},
      {"3000.5", ok, 6, 300'050},
      {"3000.05", ok, 7, 300'005},
      {"+1.25", ok, 5, 125},
      {"-0", ok, 2, 0},
      {"-0.00", ok, 5, 0},
      {"100000.00", ok, 9, 10'000'000},
      {"007.10", ok, 6, 710},
      {"000000000000000000000000000000001", ok, 33, 100},
      // Not an amount: ptr at the first character that cannot belong.
      {"", bad, 0, 0},
      {"+", bad, 1, 0},
      {"-", bad, 1, 0},
      {".", bad, 0, 0},
      {".5", bad, 0, 0},
      {"5.", bad, 2, 0},
      {"-.5", bad, 1, 0},
      {"1.2.3", bad, 3, 0},
      {"12.345", bad, 5, 0},
      {"12.3456", bad, 5, 0},
      {"0.001", bad, 4, 0},
      {"0.000", bad, 4, 0},
      {"12.345x", bad, 5, 0},
      {"12.34x", bad, 5, 0},
      {"1e5", bad, 1, 0},
      {"1.0E2", bad, 3, 0},
      {"0x10", bad, 1, 0},
      {"16#FF#", bad, 2, 0},
      {"1_000", bad, 1, 0},
      {"1,000.00", bad, 1, 0},
      {" 1", bad, 0, 0},
      {"1 ", bad, 1, 0},
      {"1\t", bad, 1, 0},
      {"1\n", bad, 1, 0},
      {"--1", bad, 1, 0},
      {"+-1", bad, 1, 0},
      {"abc", bad, 0, 0},
      {"$1", bad, 0, 0},
      {"100000.01x", bad, 9, 0},
      // Amounts outside the range: ptr at last.
      {"100000.01", range, 9, 0},
      {"-0.01", range, 5, 0},
      {"-1", range, 2, 0},
      {"21474836.48", range, 11, 0},
      {"99999999999999999999999999", range, 26, 0},
  };
  for (const auto& c : cases) expect_from_chars<dollars>(c.text, c.ec, c.at, c.count);
  // A NUL inside the range is a character like any other.
  expect_from_chars<dollars>(std::string_view("1\0", 2), bad, 1, 0);
}

TEST(MoneyFromChars, OtherScalesAndRanges) {
  expect_from_chars<balance>("-1000.000", ok, 9, -1'000'000);
  expect_from_chars<balance>("-1000.001", range, 9, 0);
  expect_from_chars<balance>("-0.005", ok, 6, -5);
  expect_from_chars<balance>("0.0005", bad, 5, 0);
  // A step of 100: no integer digit below it, one place, which is 0.
  expect_from_chars<hundreds>("100000", ok, 6, 1000);
  expect_from_chars<hundreds>("100000.0", ok, 8, 1000);
  expect_from_chars<hundreds>("0", ok, 1, 0);
  expect_from_chars<hundreds>("150", bad, 1, 0);
  expect_from_chars<hundreds>("5", bad, 0, 0);
  expect_from_chars<hundreds>("100.5", bad, 4, 0);
  expect_from_chars<hundreds>("100.00", bad, 5, 0);
  expect_from_chars<hundreds>("150.00", bad, 1, 0);
  expect_from_chars<hundreds>("100100", range, 6, 0);
  expect_from_chars<whole>("-100", ok, 4, -100);
  expect_from_chars<whole>("7.0", ok, 3, 7);
  expect_from_chars<whole>("7.5", bad, 2, 0);
  expect_from_chars<whole>("7.00", bad, 3, 0);
  expect_from_chars<whole>("101", range, 3, 0);
  // A range above zero refuses zero and its negative.
  expect_from_chars<fee>("1", ok, 1, 100);
  expect_from_chars<fee>("0.99", range, 4, 0);
  expect_from_chars<fee>("-0", range, 2, 0);
  // The word's ends, and one step past each.
  expect_from_chars<word>("-21474836.48", ok, 12, int32_min);
  expect_from_chars<word>("21474836.47", ok, 11, int32_max);
  expect_from_chars<word>("-21474836.49", range, 12, 0);
  expect_from_chars<word>("21474836.48", range, 11, 0);
  expect_from_chars<word64>("-92233720368547758.08", ok, 21, int64_min);
  expect_from_chars<word64>("92233720368547758.07", ok, 20, int64_max);
  expect_from_chars<word64>("-92233720368547758.09", range, 21, 0);
  expect_from_chars<word64>("92233720368547758.08", range, 20, 0);
  expect_from_chars<word64>("184467440737095516.16", range, 21, 0);
  // The most digits a count takes without a test on each (19 with the
  // places), past the word's end, and one digit more, which passes 2^64.
  expect_from_chars<word64>("-99999999999999999.99", range, 21, 0);
  expect_from_chars<word64>("99999999999999999.9", range, 19, 0);
  expect_from_chars<word64>("999999999999999999.99", range, 21, 0);
  expect_from_chars<word64>("00000000000000000000000.01", ok, 26, 1);
  expect_from_chars<ledger>("-90000000000000000.00", ok, 21, -9'000'000'000'000'000'000);
  expect_from_chars<ledger>("90000000000000000.01", range, 20, 0);
}

// The leftmost fault is the one named, for every scale: an integer digit
// below the step comes before a point with no place after it and before a
// place too many; a place that cannot be 0 comes before the place after it.
using tens = money::fixed_decimal<-1, -1000, 1000, 6, 1>;
using thousands = money::fixed_decimal_64<-3, -1'000'000, 1'000'000, 10, 1>;

TEST(MoneyFromChars, TheLeftmostFaultIsNamedAtEveryScale) {
  expect_from_chars<whole>("1.50", bad, 2, 0);
  expect_from_chars<whole>("1.05", bad, 3, 0);
  expect_from_chars<whole>("1.00", bad, 3, 0);
  expect_from_chars<whole>("1.5x", bad, 2, 0);
  expect_from_chars<whole>("1.", bad, 2, 0);
  expect_from_chars<whole>("-1.9", bad, 3, 0);
  expect_from_chars<tens>("15.", bad, 1, 0);
  expect_from_chars<tens>("15.x", bad, 1, 0);
  expect_from_chars<tens>("15.0", bad, 1, 0);
  expect_from_chars<tens>("15.50", bad, 1, 0);
  expect_from_chars<tens>("-15.5", bad, 2, 0);
  expect_from_chars<tens>("10.", bad, 3, 0);
  expect_from_chars<tens>("10.x", bad, 3, 0);
  expect_from_chars<tens>("10.50", bad, 3, 0);
  expect_from_chars<tens>("10.00", bad, 4, 0);
  expect_from_chars<tens>("10.0", ok, 4, 1);
  expect_from_chars<tens>("5", bad, 0, 0);
  expect_from_chars<hundreds>("150.", bad, 1, 0);
  expect_from_chars<hundreds>("105.x", bad, 2, 0);
  expect_from_chars<hundreds>("10.5", bad, 0, 0);
  expect_from_chars<hundreds>("200.7", bad, 4, 0);
  expect_from_chars<thousands>("12345.", bad, 2, 0);
  expect_from_chars<thousands>("12005.0", bad, 4, 0);
  expect_from_chars<thousands>("12000.5", bad, 6, 0);
  expect_from_chars<thousands>("12000.0", ok, 7, 12);
  expect_from_chars<dollars>("1.234x", bad, 4, 0);
  expect_from_chars<dollars>("1.x", bad, 2, 0);
  expect_from_chars<balance>("1.2345", bad, 5, 0);
  expect_from_chars<balance>("1.234.", bad, 5, 0);
}

template <class T>
void round_trip(typename T::rep count) {
  const T x = T::from_count(count);
  char text[money::chars_room<T>];
  const auto w = to_chars(text, text + sizeof text, x);
  T y;
  const auto r = from_chars(text, w.ptr, y);
  if (r.ec != std::errc{} || r.ptr != w.ptr || y != x)
    ADD_FAILURE() << "count " << count << " text " << std::string(text, w.ptr);
}

// Every amount of dollars goes through to_chars and back; the default run
// takes both ends densely and a stride over the rest.
TEST(MoneyRoundTrip, Dollars) {
#ifdef COINFOLD_EXHAUSTIVE_ROUND_TRIP
  for (std::int32_t i = 0; i <= dollars::last; ++i) round_trip<dollars>(i);
#else
  for (std::int32_t i = 0; i <= 10'000; ++i) {
    round_trip<dollars>(i);
    round_trip<dollars>(dollars::last - i);
  }
  for (std::int32_t i = 10'000; i <= dollars::last; i += 97) round_trip<dollars>(i);
#endif
}

TEST(MoneyRoundTrip, OtherTypesAtRandom) {
  std::mt19937_64 random(19);
  for (int i = 0; i < 20'000; ++i) {
    const std::uint64_t u = random();
    round_trip<word>(static_cast<std::int32_t>(static_cast<std::uint32_t>(u)));
    round_trip<word64>(static_cast<std::int64_t>(u));
    round_trip<balance>(static_cast<std::int32_t>(u % 2'000'001) - 1'000'000);
    round_trip<hundreds>(static_cast<std::int32_t>(u % 1001));
  }
  for (const std::int64_t end : {int64_min, int64_max, std::int64_t{0}, std::int64_t{-1}})
    round_trip<word64>(end);
  for (const std::int32_t end : {int32_min, int32_max}) round_trip<word>(end);
}

// A text the strict rule accepts is a literal the scan reads exactly: the
// two readers agree on random texts of the grammar, leading zeros, signs
// and short places included.
template <class T>
void agree_with_parse(std::mt19937_64& random, int& agreed) {
  std::string text;
  if (random() % 4 == 0) text += random() % 2 ? '+' : '-';
  text.append(random() % 3, '0');
  std::uint64_t bound = 10;
  for (auto digits = random() % 6; digits > 0; --digits) bound *= 10;
  text += std::to_string(random() % bound);
  if (const int places = static_cast<int>(random() % (T::scale + 1)); places > 0) {
    text += '.';
    for (int i = 0; i < places; ++i) text += static_cast<char>('0' + random() % 10);
  }
  SCOPED_TRACE(text);
  T x;
  const auto r = from_chars(text.data(), text.data() + text.size(), x);
  if (r.ec == std::errc::result_out_of_range) return;
  ASSERT_EQ(r.ec, std::errc{});
  EXPECT_EQ(x, T::parse(text));
  ++agreed;
}

TEST(MoneyFromChars, AgreesWithTheLiteralScan) {
  std::mt19937_64 random(7);
  int agreed = 0;
  for (int i = 0; i < 3'000; ++i) {
    agree_with_parse<dollars>(random, agreed);
    agree_with_parse<balance>(random, agreed);
    agree_with_parse<ledger>(random, agreed);
  }
  // Most texts are in range, so the agreement is not an empty one.
  EXPECT_GT(agreed, 6'000);
}

TEST(MoneyChars, NeitherSideAllocates) {
  char text[money::chars_room<word64>];
  word64 x;
  word64 refused;
  const long before = coinfold::testing::allocation_count();
  const auto w = to_chars(text, text + sizeof text, word64::from_count(int64_min));
  const auto r = from_chars(text, w.ptr, x);
  const auto e = from_chars(text, text + 1, refused);
  EXPECT_EQ(coinfold::testing::allocation_count(), before);
  EXPECT_EQ(r.ec, std::errc{});
  EXPECT_EQ(x.count(), int64_min);
  EXPECT_EQ(e.ec, std::errc::invalid_argument);
}

TEST(MoneyParseStrict, AcceptsWhatFromCharsAcceptsAndNamesTheCaller) {
  EXPECT_EQ(money::parse_strict<dollars>("12.34"), dollars::from_count(1234));
  EXPECT_EQ(money::parse_strict<balance>("-0.5"), balance::from_count(-500));
  // The call and the line it names are on one line, as compilers differ
  // on the line of a call that a macro spans.
  const std::string at4 = " invalid amount text at offset 4";
  const auto here = [](int line) { return "money_chars_test.cpp:" + std::to_string(line); };
  EXPECT_FAILURE(money::parse_strict<dollars>("1.234"), &rt::data_error, here(__LINE__) + at4);
  EXPECT_FAILURE(money::parse_strict<dollars>("", money::site{"ledger", 6}), &rt::data_error,
                 "ledger:6 invalid amount text at offset 0");
  EXPECT_FAILURE(money::parse_strict<dollars>("100000.01", money::site{"ledger", 6}),
                 &rt::data_error, "a-tideio:90 instantiated at ledger:6");
}

// parse keeps the literal scan: what the strict rule refuses, it reads.
TEST(MoneyParseStrict, ParseKeepsTheLiteralScan) {
  struct {
    const char* text;
    std::int32_t count;
    std::ptrdiff_t refused_at;
  } cases[] = {
      {"1.0E2", 10'000, 3}, {"16#FF#", 25'500, 2}, {"1_000", 100'000, 1}, {" 12.34 ", 1234, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(dollars::parse(c.text).count(), c.count);
    expect_from_chars<dollars>(c.text, bad, c.refused_at, 0);
  }
}

}  // namespace

namespace {

// The strict rule written out plainly: [sign] digits [point 1 .. scale
// places], the whole text, and the count it spells at scale.
bool strict_model(std::string_view t, int scale, std::int64_t& count) {
  std::size_t i = 0;
  const bool minus = i < t.size() && t[i] == '-';
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  std::int64_t n = 0;
  std::size_t digits = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++digits) n = n * 10 + (t[i] - '0');
  if (digits == 0) return false;
  int places = 0;
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++places) n = n * 10 + (t[i] - '0');
    if (places == 0 || places > scale) return false;
  }
  if (i != t.size()) return false;
  for (; places < scale; ++places) n *= 10;
  count = minus ? -n : n;
  return true;
}

// Every text of up to seven characters of digits, points, signs and a
// letter, in a block of exactly its size: from_chars reads an amount
// exactly when the plain rule does and its count lies in the type's range,
// with the same count, whichever way it takes.
TEST(MoneyChars, FromCharsIsTheStrictRuleOnEveryShortText) {
  constexpr std::string_view alphabet = "09.-+x";
  int read = 0;
  for (std::size_t length = 0; length <= 7; ++length) {
    std::vector<std::size_t> at(length, 0);
    const auto block = std::make_unique<char[]>(length + 1);
    for (;;) {
      for (std::size_t k = 0; k < length; ++k) block[k] = alphabet[at[k]];
      const std::string_view t(block.get(), length);
      std::int64_t expected = 0;
      const bool valid = strict_model(t, 2, expected) && expected >= 0 && expected <= 10'000'000;
      dollars d = dollars::from_count(7);
      const auto r = money::from_chars(t.data(), t.data() + t.size(), d);
      EXPECT_EQ(r.ec == std::errc{}, valid) << '"' << t << '"';
      if (valid && r.ec == std::errc{}) {
        ++read;
        EXPECT_EQ(d.count(), expected) << '"' << t << '"';
        EXPECT_EQ(r.ptr, t.data() + t.size());
      }
      std::size_t k = 0;
      while (k < length && ++at[k] == alphabet.size()) at[k++] = 0;
      if (k == length) break;
    }
  }
  EXPECT_GT(read, 500);
}

}  // namespace
