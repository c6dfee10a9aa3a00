// The field format that the {fmt} and the standard formatters share,
// without either library: the parse, at compile time too, its refusals with
// their texts, and the one pass that writes a value.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include <coinfold/money/dollars.h>
#include <coinfold/money/field_format.h>
#include "tests/support/money_types.h"

namespace {

namespace money = coinfold::money;
using coinfold::testing::balance;
using money::dollars;

// A throw cannot be part of a constant expression, so a refused or only partly read text stops
// compilation inside a static_assert, while at run time the same throw fails the test that called
// it.
constexpr money::field_format parsed(std::string_view text) {
  money::field_format layout;
  const auto r = layout.parse(text.begin(), text.end());
  if (r.error || r.at != text.end()) throw "not a whole field format";
  return layout;
}

// A formatter's parse runs at compile time where the format string is known.
static_assert(parsed("15.4").width == 15 && parsed("15.4").aft == 4);
// The text splits as fill *, align ^, sign +, the zeros flag 0, width 12, precision .3 and
// exponent width 5; the first 0 is a flag and not a digit of the width.
static_assert(parsed("*^+012.3e5").fill[0] == '*' && parsed("*^+012.3e5").align == '^' &&
              parsed("*^+012.3e5").sign == '+' && parsed("*^+012.3e5").zeros &&
              parsed("*^+012.3e5").width == 12 && parsed("*^+012.3e5").exp == 5);
// An aft of -1 marks a precision not given, and a bare e takes an exponent width of 3.
static_assert(parsed("e").exp == 3 && parsed("").aft == -1 && parsed("f").exp == 0);

template <class T>
std::string written(std::string_view text, T x) {
  const money::field_format layout = parsed(text);
  char out[64];
  std::memset(out, '#', sizeof out);
  char* end = layout.write(x, out);
  // The byte at the returned end must still be the filler, so write adds no terminator; the field
  // has to stay shorter than the 64 bytes for this read to be in bounds.
  EXPECT_EQ(*end, '#');
  return std::string(out, end);
}

TEST(MoneyFieldFormat, WritesIntoAPointer) {
  EXPECT_EQ(written("", dollars::from_count(300'000)), "3000.00");
  EXPECT_EQ(written("15.4", dollars::from_count(300'000)), "      3000.0000");
  EXPECT_EQ(written("<+10", dollars::from_count(300'000)), "+3000.00  ");
  // The image -5.0E-3 has 7 characters, so a width of 11 leaves 4 blanks, two on each side; the
  // exponent width 2 counts its sign.
  EXPECT_EQ(written(" ^11.1e2", balance::from_count(-5)), "  -5.0E-3  ");
  // The zeros go between the sign and the digits: -0.005 has 6 characters and gains two.
  EXPECT_EQ(written("08", balance::from_count(-5)), "-000.005");
}

TEST(MoneyFieldFormat, RefusalsNameWhatIsWrong) {
  struct {
    std::string_view text;
    // Offset of the refusal in bytes: the digit that passes a limit, as the 6 of .256, but the
    // place after the 0 in e0.
    std::ptrdiff_t at;
    const char* error;
  } cases[] = {
      {".", 1, "a precision expected after the point"},
      {".x", 1, "a precision expected after the point"},
      {".256", 3, "the precision is more than 255 places"},
      {"2147483648", 9, "the width is more than 2147483647"},
      {"e256", 3, "the exponent width is more than 255 characters"},
      {"e0", 2, "an exponent of at least one character expected"},
      {"{<5", 0, "a brace cannot be the fill"},
      {"#10", 0, "a decimal amount has no alternate form (#)"},
      {"10.2x", 4, "the types of a decimal amount are f and e"},
      {"ef", 1, "one type only in the format of a decimal amount"},
      {"+-", 1, "one sign only in the format of a decimal amount"},
      {"\xC3}<9", 0, "the fill is not one UTF-8 code point"},
      {"\xE2\x82\xAC"
       "10",
       3, "a fill must be followed by an align (<, > or ^)"},
      {",_", 1, "one grouping separator only in the format of a decimal amount"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    money::field_format layout;
    const auto r = layout.parse(c.text.begin(), c.text.end());
    ASSERT_NE(r.error, nullptr);
    EXPECT_STREQ(r.error, c.error);
    EXPECT_EQ(r.at - c.text.begin(), c.at);
  }
}

}  // namespace
