/*
 * Checks how read splits the text of a decimal numeral into sign, integer digits, point and
 * places, and where it stops. Most cases turn the returned pointers into offsets and compare them
 * with an expected row, so a wrong boundary shows up as a wrong index. The remaining cases pass
 * digit handlers, which see the digits as they are read and can end the reading early, or limit
 * the text to a piece of a longer one.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <coinfold/conversions/numeral_reader.h>

namespace coinfold::decimal::numeral {
namespace {

// The parts as offsets into the text, -1 where the reading stopped before them.
struct offsets {
  // Both ends are exclusive: in "-0.05" the integer part is [1, 2) and the places are [3, 5).
  int integer;
  int integer_end;
  int places;
  int places_end;
  bool minus;
  bool point;
  bool operator==(const offsets&) const = default;
};

constexpr offsets offsets_of(std::string_view s) {
  const parts r = read(s.data(), s.data() + s.size());
  return {static_cast<int>(r.integer - s.data()),
          static_cast<int>(r.integer_end - s.data()),
          static_cast<int>(r.places - s.data()),
          static_cast<int>(r.places_end - s.data()),
          r.minus,
          r.point};
}

// The reader is usable where the money literal reads its text, in a constant evaluation.
static_assert(offsets_of("-12.50") == offsets{1, 3, 4, 6, true, true});
static_assert(offsets_of("") == offsets{0, 0, 0, 0, false, false});

struct row {
  const char* label;
  std::string text;
  offsets expected;
};

TEST(NumeralReader, PartsOfEachShape) {
  // Without a point the places are empty and sit at the end of the integer digits, so "123" gives
  // 3 for both places offsets.
  const std::vector<row> rows = {
      {"digits alone", "123", {0, 3, 3, 3, false, false}},
      {"a plus sign", "+7", {1, 2, 2, 2, false, false}},
      {"a minus sign and places", "-0.05", {1, 2, 3, 5, true, true}},
      {"a point and no places", "12.", {0, 2, 3, 3, false, true}},
      {"a point and no digit before it", ".5", {0, 0, 1, 2, false, true}},
      {"a sign alone", "-", {1, 1, 1, 1, true, false}},
      {"a second point ends the places", "1.2.3", {0, 1, 2, 3, false, true}},
      {"an exponent ends the numeral", "1.5E3", {0, 1, 2, 3, false, true}},
      {"a blank before the digits is no part", " 1", {0, 0, 0, 0, false, false}},
      {"a sign after the sign is no digit", "+-1", {1, 1, 1, 1, false, false}},
      {"an underscore ends the digits", "1_000", {0, 1, 1, 1, false, false}},
      {"a character above 127 is no digit", "9\xB9", {0, 1, 1, 1, false, false}},
  };
  for (const row& r : rows) EXPECT_EQ(offsets_of(r.text), r.expected) << r.label;
}

TEST(NumeralReader, DigitsReachTheirHandlersInTheOrderOfTheText) {
  // The two handlers use different alphabets, so the string shows which one got each digit: the
  // places 0, 9, 1, 3 become a, j, b, d. The x at index 9 ends the numeral.
  const std::string_view s = "-408.0913x";
  std::string seen;
  const parts r = read(
      s.data(), s.data() + s.size(),
      [&](int d) {
        seen += static_cast<char>('0' + d);
        return true;
      },
      [&](int d) {
        seen += static_cast<char>('a' + d);
        return true;
      });
  EXPECT_EQ(seen, "408ajbd");
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.places_end - s.data(), 9);
}

TEST(NumeralReader, AHandlerThatGivesFalseStopsTheReading) {
  for (const bool in_places : {false, true}) {
    const std::string_view s = "12.34";
    int calls = 0;
    // The second call gives false, which is on the last digit of the part, so stopped must be set
    // even when no digit of that part is left.
    const auto stop_at_second = [&](int) { return ++calls < 2; };
    const auto go_on = [](int) { return true; };
    const parts r = in_places ? read(s.data(), s.data() + s.size(), go_on, stop_at_second)
                              : read(s.data(), s.data() + s.size(), stop_at_second, go_on);
    EXPECT_TRUE(r.stopped) << in_places;
    EXPECT_EQ(calls, 2) << in_places;
  }
}

TEST(NumeralReader, NothingOutsideTheTextIsRead) {
  // The text is cut out of a longer one whose next character would continue the numeral.
  const std::string longer = "12.345";
  // Only "12.3" is in range; reading on would take the 4 and put places_end at 5 or later.
  const parts r = read(longer.data(), longer.data() + 4);
  EXPECT_EQ(r.places_end, longer.data() + 4);
}

}  // namespace
}  // namespace coinfold::decimal::numeral
