// The NUMERIC forms of <coinfold/money/postgres.h> without a server: the
// bytes of known values, round trips over every kind of type against a model
// that spells the bytes out in decimal, hand-made bad bytes and texts.
// Needs libpq's headers and library only (libpq-dev).
#include <gtest/gtest.h>

#include <coinfold/money/postgres.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/failure.h"

namespace {

namespace rt = coinfold::runtime;
namespace pg = coinfold::money::postgres;
using coinfold::money::cents64;
using coinfold::money::dollars;
using coinfold::money::fixed_decimal;
using coinfold::money::fixed_decimal_64;
using coinfold::money::source_place;

// Ranges that start at -top64 leave out the least 64-bit integer, so every count in them can be
// negated without overflow.
constexpr std::int64_t top64 = std::numeric_limits<std::int64_t>::max();
using units4 = fixed_decimal_64<4, -top64, top64, 16, 4>;
using whole = fixed_decimal_64<0, -top64, top64, 20, 1>;
using hundreds = fixed_decimal_64<-2, -top64, top64, 22, 1>;
using fine9 = fixed_decimal<9, -2'000'000'000, 2'000'000'000, 2, 9>;
using fine18 = fixed_decimal_64<18, -top64, top64, 2, 18>;
using fine7 = fixed_decimal_64<7, -top64, top64, 13, 7>;

// Reads big-endian 16-bit words: the bytes 0x0D 0x48 give 3400. Each char goes through unsigned
// char first, since a negative one would otherwise fill the high bits. An odd byte at the end is
// dropped.
std::vector<unsigned> words(std::span<const char> b) {
  std::vector<unsigned> w;
  for (std::size_t i = 0; i + 1 < b.size(); i += 2)
    w.push_back(static_cast<unsigned>(static_cast<unsigned char>(b[i])) << 8 |
                static_cast<unsigned char>(b[i + 1]));
  return w;
}

// The inverse of words(), keeping the low 16 bits of each value. Negative weights are therefore
// written in two's complement, 0xFFFF for -1.
std::string bytes_of(std::vector<unsigned> w) {
  std::string s;
  for (unsigned x : w) {
    s += static_cast<char>(x >> 8);
    s += static_cast<char>(x & 0xFF);
  }
  return s;
}

// A NUMERIC is a row of base-10000 digits, and weight is the power of 10000 of the first. 12.34 is
// 12 at weight 0, then 3400 ten-thousandths.
TEST(PostgresNumeric, KnownValuesHaveTheServersBytes) {
  struct row {
    const char* label;
    std::vector<unsigned> got;
    std::vector<unsigned> want;  // ndigits, weight, sign, dscale, groups
  };
  // Two rows worked out: -0.05 is 500 / 10000, so its only group has weight -1 (0xFFFF) and the
  // sign word is 0x4000. Count 123 at a step of 100 is 12300, which splits into 1 * 10000 + 2300.
  const row rows[] = {
      {"12.34",
       words(pg::numeric_bytes(dollars::literal("12.34")).bytes()),
       {2, 0, 0, 2, 12, 3400}},
      {"zero keeps its places",
       words(pg::numeric_bytes(dollars::literal("0.00")).bytes()),
       {0, 0, 0, 2}},
      {"100000.00, no zero group at the end",
       words(pg::numeric_bytes(dollars::literal("100000.00")).bytes()),
       {1, 1, 0, 2, 10}},
      {"-0.05",
       words(pg::numeric_bytes(cents64::literal("-0.05")).bytes()),
       {1, 0xFFFF, 0x4000, 2, 500}},
      {"scale 4",
       words(pg::numeric_bytes(units4::literal("1.2345")).bytes()),
       {2, 0, 0, 4, 1, 2345}},
      {"step 100",
       words(pg::numeric_bytes(hundreds::from_count(123)).bytes()),
       {2, 1, 0, 0, 1, 2300}},
      {"10^-6 at scale 7",
       words(pg::numeric_bytes(fine7::from_count(10)).bytes()),
       {1, 0xFFFE, 0, 7, 100}},
      {"least cents64",
       words(pg::numeric_bytes(cents64::from_count(-top64)).bytes()),
       {6, 4, 0x4000, 2, 9, 2233, 7203, 6854, 7758, 700}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(r.got, r.want);
  }
}

// The decimal text of a binary NUMERIC, with its display scale's places,
// spelled out group by group: the model the bytes are checked against.
std::string model_text(std::span<const char> b) {
  const auto w = words(b);
  const int ndigits = static_cast<int>(w[0]);
  // The cast through int16_t brings the sign back: 0xFFFF is -1, a value whose first group lies
  // just after the point.
  const int weight = static_cast<std::int16_t>(w[1]);
  const int dscale = static_cast<int>(w[3]);
  std::string integer, fraction;
  // Runs at least once, so a value below 1 still gets an integer part. Places without a stored
  // group count as 0: for 100000.00 the group 10 at weight 1 gives "0010", the missing one "0000",
  // and the stripped text is "100000".
  for (int k = std::max(weight, 0); k >= 0; --k) {
    const int i = weight - k;
    const unsigned g = i >= 0 && i < ndigits ? w[4 + i] : 0;
    char four[8];
    std::snprintf(four, sizeof four, "%04u", g);
    integer += four;
  }
  // Goes on until the display scale is covered and every stored group is used. With dscale 2, -(2
  // + 3) / 4 is -1, so one group is enough; with dscale 0 it is 0, and only stored groups are
  // read. For -0.05 the group 500 becomes "0500", cut to "05" below.
  for (int k = -1; k >= -(dscale + 3) / 4 || k > weight - ndigits; --k) {
    const int i = weight - k;
    const unsigned g = i >= 0 && i < ndigits ? w[4 + i] : 0;
    char four[8];
    std::snprintf(four, sizeof four, "%04u", g);
    fraction += four;
  }
  const std::size_t nz = integer.find_first_not_of('0');
  integer = nz == std::string::npos ? "0" : integer.substr(nz);
  // Groups come four places at a time, so up to three digits can lie past dscale. They must be
  // zeros, or the bytes hold more than they claim to show.
  if (fraction.size() > static_cast<std::size_t>(dscale)) {
    EXPECT_EQ(fraction.find_first_not_of('0', dscale), std::string::npos) << "a place past dscale";
    fraction.resize(dscale);
  }
  std::string s = (w[2] == 0x4000 ? "-" : "") + integer;
  if (dscale > 0) s += "." + fraction;
  return s;
}

// Counts weighted to the edges of T's range.
template <class T>
std::vector<typename T::rep> edge_counts(std::mt19937_64& random, int n) {
  using R = typename T::rep;
  // The range check on the fixed edges is needed because T need not hold them all: dollars, for
  // one, has no -1.
  std::vector<R> v;
  for (const std::int64_t e :
       {std::int64_t{T::first}, std::int64_t{T::last}, std::int64_t{0}, std::int64_t{1},
        std::int64_t{-1}, std::int64_t{T::first} + 1, std::int64_t{T::last} - 1})
    if (e >= T::first && e <= T::last) v.push_back(static_cast<R>(e));
  std::uniform_int_distribution<std::int64_t> any(T::first, T::last);
  // d digits take d - 1 multiplications, so the largest power is 10^digits10, which still fits the
  // count's type: 10^18 for 64 bits, 10^9 for 32.
  std::uniform_int_distribution<int> digits(1, std::numeric_limits<R>::digits10 + 1);
  // The loop ends on the number of counts kept, not on draws, because a candidate outside the
  // range is dropped at the bottom and another is drawn.
  for (int i = 0; static_cast<int>(v.size()) < n; ++i) {
    std::int64_t c = any(random);
    if (i % 3 == 1) {
      // Few digits: most amounts are small.
      std::int64_t m = 1;
      for (int d = digits(random); d > 1; --d) m *= 10;
      c %= m;
    } else if (i % 3 == 2) {
      // A power of ten, and its neighbours.
      std::int64_t m = 1;
      // The bound on m stops it before it could pass T::last. The step of -1, 0 or 1 that follows
      // may still leave the range, and the last check catches that.
      for (int d = digits(random); d > 1 && m <= T::last / 10; --d) m *= 10;
      c = m + static_cast<std::int64_t>(random() % 3) - 1;
      if (random() % 2) c = -c;
    }
    if (c >= T::first && c <= T::last) v.push_back(static_cast<R>(c));
  }
  return v;
}

// The bytes are spelled out by model_text and compared with what to_chars writes before they are
// read back. A mistake shared by the encoder and the decoder would survive a plain round trip, but
// not this comparison.
template <class T>
void round_trip(std::mt19937_64& random) {
  for (const auto c : edge_counts<T>(random, 20000)) {
    const T x = T::from_count(c);
    const pg::numeric_bytes b(x);
    char text[coinfold::money::chars_room<T>];
    const auto end = to_chars(text, text + sizeof text, x).ptr;
    std::string plain(text, end);
    // A step of 1 or more writes one place, 0 (yen write none); the NUMERIC
    // has none.
    if (T::scale <= 0 && plain.ends_with(".0")) plain.resize(plain.size() - 2);
    ASSERT_EQ(model_text(b.bytes()), plain);
    ASSERT_EQ(pg::from_numeric<T>(b.bytes()), x) << plain;
    ASSERT_EQ(pg::from_numeric_text<T>(plain), x) << plain;
  }
}

TEST(PostgresNumeric, EveryKindOfTypeRoundTripsAndSpellsItsValue) {
  // The fixed seed repeats the same counts on every run. All types draw from the one generator, so
  // adding or moving a line changes the counts of the types after it.
  std::mt19937_64 random(27);
  round_trip<dollars>(random);
  round_trip<cents64>(random);
  round_trip<units4>(random);
  round_trip<whole>(random);
  round_trip<hundreds>(random);
  round_trip<fine9>(random);
  round_trip<fine18>(random);
  round_trip<fine7>(random);
  round_trip<coinfold::money::rate<0>>(random);
  round_trip<coinfold::money::rate<5>>(random);
  round_trip<coinfold::money::rate<18>>(random);
  round_trip<coinfold::money::amount<"USD">>(random);
  round_trip<coinfold::money::amount<"JPY">>(random);
  round_trip<coinfold::money::amount<"BHD">>(random);
}

// The scale comes from the currency of the value: -1500 yen is the single group 1500 with dscale
// 0, while 12345 at three places is 12.345, the groups 12 and 3450.
TEST(PostgresNumeric, AnAmountOfARunTimeCurrencyGoesAsItsCount) {
  using coinfold::money::any_amount;
  using coinfold::money::currency;
  const any_amount yen = any_amount::from_count(-1500, 0, currency::of<"JPY">());
  EXPECT_EQ(words(pg::numeric_bytes(yen).bytes()), (std::vector<unsigned>{1, 0, 0x4000, 0, 1500}));
  const any_amount dinar = coinfold::money::amount<"BHD">::from_count(12'345);
  EXPECT_EQ(words(pg::numeric_bytes(dinar).bytes()), (std::vector<unsigned>{2, 0, 0, 3, 12, 3450}));
  pg::params p;
  p.add(yen).add_text(dinar);
  EXPECT_EQ(p.types()[0], pg::numeric_oid);
  EXPECT_STREQ(p.values()[1], "12.345");
}

// Builds the whole message expected, place first. The file's name is spelled out here, so renaming
// the file means changing this string too.
std::string at(const source_place& here, const char* what) {
  return "postgres_codec_test.cpp:" + std::to_string(here.line()) + " " + what;
}

TEST(PostgresNumeric, BadBytesAreNamed) {
  struct row {
    const char* label;
    std::string bytes;
    const char* what;
  };
  // Each row breaks one rule. "seven bytes" takes five bytes and adds two, one short of the four
  // header words. In 10^-40 the weight 0xFFF6 is -10, and 10000^-10 is 10^-40; in 10^40000 the
  // weight is 10000.
  const row rows[] = {
      {"empty", "", "malformed NUMERIC: shorter than its header"},
      {"seven bytes", bytes_of({1, 0, 0}).substr(0, 5) + "ab",
       "malformed NUMERIC: shorter than its header"},
      {"two groups said, one there", bytes_of({2, 0, 0, 2, 12}),
       "malformed NUMERIC: a count of groups beyond the buffer"},
      {"a group too many", bytes_of({1, 0, 0, 2, 12, 34}),
       "malformed NUMERIC: a count of groups beyond the buffer"},
      {"ndigits with its top bit", bytes_of({0x8001, 0, 0, 2, 12}),
       "malformed NUMERIC: a count of groups beyond the buffer"},
      {"group 10000", bytes_of({2, 0, 0, 2, 12, 10000}),
       "malformed NUMERIC: a digit group of 10000 or more"},
      {"group 0xFFFF", bytes_of({1, 0, 0, 0, 0xFFFF}),
       "malformed NUMERIC: a digit group of 10000 or more"},
      {"sign 0x8000", bytes_of({1, 0, 0x8000, 0, 12}), "malformed NUMERIC: a wrong sign word"},
      {"sign 0x0001", bytes_of({1, 0, 0x0001, 0, 12}), "malformed NUMERIC: a wrong sign word"},
      {"display scale 0x4000", bytes_of({1, 0, 0, 0x4000, 12}),
       "malformed NUMERIC: a display scale outside 0 .. 16383"},
      {"NaN", bytes_of({0, 0, 0xC000, 0}), "NUMERIC NaN"},
      {"Infinity", bytes_of({0, 0, 0xD000, 0}), "NUMERIC Infinity"},
      {"-Infinity", bytes_of({0, 0, 0xF000, 0}), "NUMERIC -Infinity"},
      {"1.005", bytes_of({2, 0, 0, 3, 1, 50}), "NUMERIC with more places than the type holds"},
      {"10^-40", bytes_of({1, 0xFFF6, 0, 40, 1}), "NUMERIC with more places than the type holds"},
      {"100000.01", bytes_of({3, 1, 0, 2, 10, 0, 100}), "NUMERIC out of the type's range"},
      {"-0.01", bytes_of({1, 0xFFFF, 0x4000, 2, 100}), "NUMERIC out of the type's range"},
      {"10^40000", bytes_of({1, 10000, 0, 0, 1}), "NUMERIC out of the type's range"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.label);
    // Taken once and passed to the call, so that the place in the message and the one at() expects
    // are the same.
    const auto here = source_place::current();
    const auto x = coinfold::testing::raised_by([&] {
      (void)pg::from_numeric<dollars>(std::span<const char>(r.bytes.data(), r.bytes.size()), here);
    });
    EXPECT_EQ(x.id, &rt::data_error);
    EXPECT_EQ(rt::exception_message(x), at(here, r.what));
  }
}

TEST(PostgresNumeric, ZerosPastTheStepAndNonCanonicalGroupsReadExactly) {
  // 1.5000 with a zero group at each end, and a weight far below.
  const std::string padded = bytes_of({4, 1, 0, 4, 0, 1, 5000, 0});
  // The groups 0, 1, 5000, 0 from weight 1 down add up to 1.5. The display scale of 4 is more than
  // dollars has places, but only digits other than zero past the step are refused.
  EXPECT_EQ(pg::from_numeric<dollars>(padded), dollars::literal("1.50"));
  // The weight 0xFFF0 is -16, far below a cent, yet with only zero groups the value is plain zero.
  // The next line does the same for a zero with the minus sign set.
  EXPECT_EQ(pg::from_numeric<dollars>(bytes_of({2, 0xFFF0, 0, 0, 0, 0})), dollars::literal("0.00"));
  EXPECT_EQ(pg::from_numeric<cents64>(bytes_of({1, 0, 0x4000, 0, 0})), cents64::literal("0.00"));
  // 92233720368547758.07 is cents64's last; .08 past it, and the count past 2^63.
  EXPECT_EQ(pg::from_numeric<cents64>(bytes_of({6, 4, 0, 2, 9, 2233, 7203, 6854, 7758, 700})),
            cents64::from_count(top64));
  // The last group 800 in place of 700 adds one hundredth, which makes the count 2^63, one more
  // than a 64-bit count can hold.
  EXPECT_FAILURE(
      (void)pg::from_numeric<cents64>(bytes_of({6, 4, 0, 2, 9, 2233, 7203, 6854, 7758, 800})),
      &rt::data_error, at(source_place::current(), "NUMERIC out of the type's range"));
}

TEST(PostgresNumeric, TextsOfTheServer) {
  struct row {
    const char* text;
    std::int32_t count;  // -1: refused with what
    const char* what;
  };
  // Zeros past the hundredths are accepted, so "1.500" is 150, but "1.005" is refused. An offset
  // tells where reading stopped: 1 for the e of "1e5", 3 for the end of "12.". The special names
  // are matched by case, so "nan" is merely bad text.
  const row rows[] = {
      {"12.30", 1230, ""},
      {"1.500", 150, ""},
      {"7", 700, ""},
      {"7.0000", 700, ""},
      {"-0.00", 0, ""},
      {"100000.00", 10'000'000, ""},
      {"1.005", -1, "NUMERIC with more places than the type holds"},
      {"0.001", -1, "NUMERIC with more places than the type holds"},
      {"NaN", -1, "NUMERIC NaN"},
      {"Infinity", -1, "NUMERIC Infinity"},
      {"-Infinity", -1, "NUMERIC -Infinity"},
      {"100000.01", -1, "NUMERIC out of the type's range"},
      {"-1", -1, "NUMERIC out of the type's range"},
      {"", -1, "NUMERIC text that is no amount at offset 0"},
      {"12.", -1, "NUMERIC text that is no amount at offset 3"},
      {"1e5", -1, "NUMERIC text that is no amount at offset 1"},
      {" 5", -1, "NUMERIC text that is no amount at offset 0"},
      {"nan", -1, "NUMERIC text that is no amount at offset 0"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    const auto here = source_place::current();
    // -1 can stand for a refusal because no dollars value has a negative count.
    if (r.count >= 0) {
      EXPECT_EQ(pg::from_numeric_text<dollars>(r.text, here).count(), r.count);
      continue;
    }
    const auto x =
        coinfold::testing::raised_by([&] { (void)pg::from_numeric_text<dollars>(r.text, here); });
    EXPECT_EQ(x.id, &rt::data_error);
    EXPECT_EQ(rt::exception_message(x), at(here, r.what));
  }
}

TEST(PostgresNumeric, ParametersKeepTheirBytesAndTexts) {
  pg::params p;
  p.add(dollars::literal("12.34"))
      .add_text(cents64::literal("-0.05"))
      .add("abc")
      .add(std::int64_t{-42});
  p.add_null();
  ASSERT_EQ(p.size(), 5);
  EXPECT_EQ(p.types()[0], pg::numeric_oid);
  EXPECT_EQ(p.formats()[0], 1);
  // Twelve bytes are four header words and two groups, two bytes each. Format 1 is libpq's binary
  // and 0 its text.
  EXPECT_EQ(p.lengths()[0], 12);
  EXPECT_EQ(words(std::span<const char>(p.values()[0], 12)),
            (std::vector<unsigned>{2, 0, 0, 2, 12, 3400}));
  EXPECT_STREQ(p.values()[1], "-0.05");
  EXPECT_EQ(p.formats()[1], 0);
  EXPECT_STREQ(p.values()[2], "abc");
  EXPECT_STREQ(p.values()[3], "-42");
  // A null pointer is how libpq is told of an SQL NULL, as distinct from an empty string.
  EXPECT_EQ(p.values()[4], nullptr);
  p.clear();
  EXPECT_EQ(p.size(), 0);
}

}  // namespace
