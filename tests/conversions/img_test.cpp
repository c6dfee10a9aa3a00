/*
 * Checks the text images of scaled decimal counts and of plain integers, along with the length
 * functions that announce how long an image will be. Expected texts come from three sources:
 * hand-written tables, a slow string-based model called reference, and the layout step, which is
 * run beside the direct writer. The model is itself compared with the tables, and the random
 * sweeps then rely on it. Images written through a position p go into a buffer fenced by guard
 * bytes, so a wrong length or a stray write fails along with a wrong digit. A last test counts
 * heap allocations while images are written.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <coinfold/conversions/internal/img_dec.h>
#include <coinfold/conversions/internal/img_int.h>
#include <coinfold/conversions/internal/img_lld.h>
#include "tests/support/allocation_count.h"

namespace coinfold::decimal {
namespace {

constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t int64_min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();

constexpr int guard = 16;
// An image holds only digits, blanks, signs, a point and an E, so a stray image character never
// looks like this byte.
constexpr char guard_byte = '\x5a';

std::string rep(std::size_t n, char c) {
  return std::string(n, c);
}
std::string rep(int n, char c) {
  // n must not be negative: the cast would turn it into a huge count.
  return std::string(static_cast<std::size_t>(n), c);
}

// Asked before a 64-bit value is narrowed for the 32-bit functions, since the cast would otherwise
// silently test another number.
bool fits_32(std::int64_t v) {
  return v >= int32_min && v <= int32_max;
}

// Writes the image after a two-character prefix into a buffer fenced by guard bytes, and
// checks the prefix, the guards, the advance of p and the announced length.
template <class Set>
std::string written(Set set, std::int64_t announced, std::size_t room) {
  std::vector<char> buf(guard + 2 + room + guard, guard_byte);
  char* s = buf.data() + guard;
  s[0] = 'a';
  s[1] = 'b';
  // p counts the characters already used, so the image begins at s[2] and p ends one past its last
  // character.
  int p = 2;
  set(s, p);
  std::string image(s + 2, s + p);
  EXPECT_EQ(std::string(s, 2), "ab");
  EXPECT_EQ(static_cast<std::int64_t>(image.size()), announced);
  EXPECT_EQ(std::string(buf.data(), guard), rep(guard, guard_byte)) << "written before s";
  // The tail is measured from where p ended, not from room, so spare bytes between the image and
  // the rear guard must be untouched as well.
  std::size_t end = guard + 2 + image.size();
  EXPECT_EQ(std::string(buf.data() + end, buf.size() - end), rep(buf.size() - end, guard_byte))
      << "written past p";
  return image;
}

std::string image32(std::int32_t v, int scale, int fore, int aft, int exp) {
  // The length is asked for first and serves twice: as the length that written compares with, and
  // as the size of the buffer. Layouts with billions of characters therefore must not come through
  // here. The eight spare bytes let an image that outgrows its announced length still be caught as
  // a mismatch.
  std::int64_t n = image_length_decimal(v, scale, fore, aft, exp);
  return written([&](char* s, int& p) { set_image_decimal(v, s, p, scale, fore, aft, exp); }, n,
                 static_cast<std::size_t>(n) + 8);
}

std::string image64(std::int64_t v, int scale, int fore, int aft, int exp) {
  std::int64_t n = image_length_long_long_decimal(v, scale, fore, aft, exp);
  return written(
      [&](char* s, int& p) { set_image_long_long_decimal(v, s, p, scale, fore, aft, exp); }, n,
      static_cast<std::size_t>(n) + 8);
}

// One expected image. The value shown is v divided by ten to the power scale, so v 300000 at scale
// 2 is 3000.00. v is 64 bits wide so that both tables can share the type.
struct row {
  std::int64_t v;
  int scale;
  int fore;
  int aft;
  int exp;
  std::string image;
};

// Values here must fit 32 bits, because the Rows test puts them through both widths. For example,
// -9999999 at scale 9 is -9.999999E-3; with one digit after the point it rounds up to ten, so the
// exponent moves to -2 and the image is "-1.0E-2", one character wider than its fore of 1 because
// the sign counts.
const std::vector<row> rows = {
    // The money program's own field, and Fore growing or counting the sign.
    {300000, 2, 10, 4, 0, "      3000.0000"},
    {300000, 2, 7, 2, 0, "   3000.00"},
    {300000, 2, 10, 0, 0, "      3000.0"},
    {300000, 2, 0, 0, 0, "3000.0"},
    {300000, 2, 1, 1, 3, "3.0E+03"},
    {-300000, 2, 10, 4, 0, "     -3000.0000"},
    {-300000, 2, 0, 0, 0, "-3000.0"},
    {-300000, 2, 1, 1, 3, "-3.0E+03"},
    {-300000, 2, 5, 1, 3, "   -3.0E+03"},
    // Zero, plain and with exponent +0.
    {0, 2, 7, 2, 0, "      0.00"},
    {0, 2, 7, 2, 3, "      0.00E+00"},
    {0, 2, 0, 0, 1, "0.0E+0"},
    {0, 0, 1, 2, 0, "0.00"},
    {0, 9, 1, 2, 0, "0.00"},
    // Zero at a negative scale is shown like any other zero.
    {0, -2, 1, 2, 0, "0.00"},
    {0, -2, 7, 2, 0, "      0.00"},
    {0, -5, 0, 0, 0, "0.0"},
    {0, -2, 7, 2, 3, "      0.00E+00"},
    // Below one, rounding ties away from zero, the sign kept on a rounded zero.
    {5, 3, 7, 2, 0, "      0.01"},
    {-5, 3, 7, 2, 0, "     -0.01"},
    {4, 3, 7, 2, 0, "      0.00"},
    {25, 3, 7, 2, 0, "      0.03"},
    {5, 2, 0, 0, 0, "0.1"},
    {-1, 2, 1, 1, 0, "-0.0"},
    {5, 3, 1, 1, 0, "0.0"},
    {-5, 3, 0, 1, 0, "-0.0"},
    {96, 3, 1, 1, 0, "0.1"},
    {-96, 3, 1, 1, 0, "-0.1"},
    {-4, 1, 0, 0, 0, "-0.4"},
    // Below one with more places than the scale: the digits keep their places.
    {5, 2, 10, 4, 0, "         0.0500"},
    {-5, 2, 10, 4, 0, "        -0.0500"},
    {99, 2, 1, 4, 0, "0.9900"},
    {5, 3, 1, 5, 0, "0.00500"},
    {5, 2, 1, 2, 0, "0.05"},
    // A carry adds a digit before the point.
    {9995, 3, 1, 2, 0, "10.00"},
    {9995, 3, 1, 2, 2, "1.00E+1"},
    {9999, 4, 1, 2, 0, "1.00"},
    {999999, 4, 1, 1, 0, "100.0"},
    {-999999, 4, 0, 1, 0, "-100.0"},
    {9999999, 0, 1, 2, 2, "1.00E+7"},
    {-9999999, 9, 1, 1, 2, "-1.0E-2"},
    // Zero fill after the point, negative scales, exponent padding and overflow.
    {12345, 2, 1, 6, 0, "123.450000"},
    {12345, -2, 1, 2, 0, "1234500.00"},
    {-12345, -2, 9, 0, 0, " -1234500.0"},
    {12345, 2, 1, 2, 5, "1.23E+0002"},
    {12345, -12, 1, 2, 1, "1.23E+16"},
    {-12345, 14, 1, 3, 2, "-1.235E-10"},
    {126, 2, 1, 0, 2, "1.3E+0"},
    {7, 0, 1, 5, 1, "7.00000E+0"},
    {12, 0, 4, 0, 0, "  12.0"},
    // The ends of the 32-bit range.
    {int32_min, 2, 1, 2, 0, "-21474836.48"},
    {int32_min, 0, 1, 0, 0, "-2147483648.0"},
    {int32_min, 2, 1, 2, 3, "-2.15E+07"},
    {int32_max, 2, 1, 2, 0, "21474836.47"},
    {int32_max, 10, 1, 9, 0, "0.214748365"},
    // Layout parameters at the ends of the field range.
    {300000, 2, 255, 255, 0, rep(251, ' ') + "3000.00" + rep(253, '0')},
    {-300000, 2, 255, 255, 255, rep(253, ' ') + "-3." + rep(255, '0') + "E+" + rep(253, '0') + "3"},
    {0, 2, 255, 0, 255, rep(254, ' ') + "0.0E+" + rep(254, '0')},
    {1, 255, 1, 255, 0, "0." + rep(254, '0') + "1"},
    {1, -255, 1, 0, 0, "1" + rep(255, '0') + ".0"},
    // Parameters outside the field range behave as their nearest meaningful value.
    {300000, 2, -5, -3, -1, "3000.0"},
    // Scales at the ends of the 32-bit range.
    {5, int32_max, 1, 1, 0, "0.0"},
    {-5, int32_max, 1, 2, 0, "-0.00"},
    {5, int32_max, 1, 1, 1, "5.0E-2147483647"},
    {int32_min, int32_max, 1, 1, 1, "-2.1E-2147483638"},
    {5, int32_min, 1, 1, 1, "5.0E+2147483648"},
    {5, int32_min, 1, 1, 12, "5.0E+02147483648"},
    // The exponent form with Fore 0, a negative value, Aft 0 and a carry.
    {-300000, 2, 0, 1, 3, "-3.0E+03"},
    {-126, 2, 0, 0, 2, "-1.3E+0"},
    {-9995, 3, 1, 2, 2, "-1.00E+1"},
    {5, 3, 1, 1, 1, "5.0E-3"},
    {-5, 3, 4, 0, 3, "  -5.0E-03"},
    {1, 0, 1, 0, 4, "1.0E+000"},
    // Fore too small at a negative scale, rounding to a new leading digit in the fast path.
    {12345, -2, 0, 0, 0, "1234500.0"},
    {-12345, -2, 0, 0, 0, "-1234500.0"},
    {999999999, 9, 0, 0, 0, "1.0"},
    {-999999999, 9, 0, 2, 0, "-1.00"},
    {int32_min, 9, 0, 0, 0, "-2.1"},
    {int32_min, 9, 1, 2, 0, "-2.15"},
    {int32_max, 9, 1, 1, 0, "2.1"},
    {int32_min, 0, 1, 0, 2, "-2.1E+9"},
    {int32_min, 2, 15, 4, 0, "      -21474836.4800"},
    // The money field on values near its width.
    {999999999, 2, 10, 4, 0, "   9999999.9900"},
    {-999999999, 2, 10, 4, 0, "  -9999999.9900"},
    {int32_max, 2, 10, 4, 0, "  21474836.4700"},
    {-1, 2, 10, 4, 0, "        -0.0100"},
    {0, 2, 10, 4, 0, "         0.0000"},
};

// Values beyond 32 bits, for the 64-bit functions only. 5000000000000000000 at scale 37 is 5E-19,
// exactly half of the last of 18 places, and rounds up; one count less rounds down to zero. In the
// last row the exponent is 18 + 2147483648 = 2147483666, which no 32-bit integer holds.
const std::vector<row> rows_64 = {
    {int64_min, 0, 1, 0, 0, "-9223372036854775808.0"},
    {int64_min, 2, 1, 2, 0, "-92233720368547758.08"},
    {int64_min, 19, 1, 2, 0, "-0.92"},
    {int64_min, 0, 1, 1, 2, "-9.2E+18"},
    {int64_max, 18, 1, 3, 2, "9.223E+0"},
    {int64_max, 0, 25, 1, 0, "      9223372036854775807.0"},
    {4294967296, 2, 1, 2, 0, "42949672.96"},
    {-4294967296, 2, 12, 2, 0, "   -42949672.96"},
    {999999999999999999, 18, 1, 2, 0, "1.00"},
    {999999999999999999, 0, 1, 2, 3, "1.00E+18"},
    {1000000000000000000, 36, 1, 18, 0, "0.000000000000000001"},
    {5000000000000000000, 37, 1, 18, 0, "0.000000000000000001"},
    {4999999999999999999, 37, 1, 18, 0, "0.000000000000000000"},
    {int64_max, int32_min, 1, 1, 1, "9.2E+2147483666"},
};

TEST(ImageDecimal, Rows) {
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "v " << r.v << " scale " << r.scale << " fore " << r.fore
                                      << " aft " << r.aft << " exp " << r.exp);
    // Stops the test at a row that belongs in rows_64, before the cast below can change its value.
    ASSERT_TRUE(fits_32(r.v));
    EXPECT_EQ(image32(static_cast<std::int32_t>(r.v), r.scale, r.fore, r.aft, r.exp), r.image);
    EXPECT_EQ(image64(r.v, r.scale, r.fore, r.aft, r.exp), r.image);
  }
}

TEST(ImageDecimal, Rows64) {
  for (const row& r : rows_64) {
    SCOPED_TRACE(::testing::Message() << "v " << r.v << " scale " << r.scale << " fore " << r.fore
                                      << " aft " << r.aft << " exp " << r.exp);
    EXPECT_EQ(image64(r.v, r.scale, r.fore, r.aft, r.exp), r.image);
  }
}

// Images too large to write still have an exact length.
TEST(ImageDecimal, LengthOfHugeImages) {
  // Apart from the zero row, these images run past two billion characters, so only the length
  // functions are called and nothing is written.
  struct huge {
    std::int64_t v;
    int scale;
    int fore;
    int aft;
    int exp;
    std::int64_t length;
  };
  // The lengths are spelled out part by part. In the first row they are five digits, 2147483648
  // zeros for the negative scale, the point and two places; the zero row gets no such fill and is
  // just "0.00". Where exp is given, the E and the sign take two characters and the exponent
  // digits exp - 1. The LL suffixes keep the sums in 64 bits, as they pass the 32-bit range.
  const huge cases[] = {
      {12345, int32_min, 1, 2, 0, 5 + 2147483648LL + 1 + 2},
      {-12345, int32_min, 1, 2, 0, 1 + 5 + 2147483648LL + 1 + 2},
      {0, int32_min, 1, 2, 0, 4},
      {1, 0, 255, int32_max, 0, 255 + 1 + 2147483647LL},
      {1, 0, int32_max, int32_max, int32_max, 2147483647LL + 1 + 2147483647LL + 2 + 2147483646LL},
      {int32_min, int32_max, int32_max, int32_max, 0, 2147483647LL + 1 + 2147483647LL},
      {int32_min, int32_min, 0, 0, 0, 1 + 10 + 2147483648LL + 2},
  };
  for (const huge& h : cases) {
    SCOPED_TRACE(::testing::Message() << "v " << h.v << " scale " << h.scale << " fore " << h.fore
                                      << " aft " << h.aft << " exp " << h.exp);
    EXPECT_EQ(image_length_decimal(static_cast<std::int32_t>(h.v), h.scale, h.fore, h.aft, h.exp),
              h.length);
    EXPECT_EQ(image_length_long_long_decimal(h.v, h.scale, h.fore, h.aft, h.exp), h.length);
  }
  // The longest 64-bit magnitude: a sign, 19 digits, 2147483648 zeros and ".0".
  EXPECT_EQ(image_length_long_long_decimal(int64_min, int32_min, 0, 0, 0),
            1 + 19 + 2147483648LL + 2);
}

TEST(ImageDecimal, SetDecimalDigitsWorksOnItsOwnCopy) {
  const char digs[] = "-9995";
  char s[16];
  int p = 0;
  // Rounding 9.995 to two places carries through all the digits and adds one. The caller's text
  // must come out unchanged even so, which the second check below confirms.
  set_decimal_digits(digs, 5, s, p, 3, 1, 2, 0);
  EXPECT_EQ(std::string(s, static_cast<std::size_t>(p)), "-10.00");
  EXPECT_EQ(std::string(digs), "-9995");
  EXPECT_EQ(decimal_digits_length(digs, 5, 3, 1, 2, 0), 6);
}

TEST(ImageDecimal, ImageFunctions) {
  struct call {
    std::int64_t v;
    int scale;
    std::string image;
  };
  // Without a layout the image shows as many places as the scale, but at least one, and a blank
  // stands where a negative value has its sign. So 7 at scale 0 gives " 7.0", and 12345 at scale
  // -2 gives " 1234500.0".
  const call cases[] = {
      {300000, 2, " 3000.00"},   {-5, 2, "-0.05"},
      {0, 2, " 0.00"},           {7, 0, " 7.0"},
      {12345, -2, " 1234500.0"}, {0, -3, " 0.0"},
      {5, 4, " 0.0005"},         {int32_min, 3, "-2147483.648"},
  };
  for (const call& c : cases) {
    SCOPED_TRACE(::testing::Message() << "v " << c.v << " scale " << c.scale);
    EXPECT_EQ(image_decimal(static_cast<std::int32_t>(c.v), c.scale), c.image);
    EXPECT_EQ(image_long_long_decimal(c.v, c.scale), c.image);
  }
  EXPECT_EQ(image_long_long_decimal(int64_min, 2), "-92233720368547758.08");
  // Nineteen digits at scale 20 leave one zero to be filled in after the point.
  EXPECT_EQ(image_long_long_decimal(int64_max, 20), " 0.09223372036854775807");
}

TEST(ImageInteger, DigitStrings) {
  EXPECT_EQ(image_integer(0), " 0");
  EXPECT_EQ(image_integer(int32_min), "-2147483648");
  EXPECT_EQ(image_integer(int32_max), " 2147483647");
  EXPECT_EQ(image_long_long_integer(0), " 0");
  EXPECT_EQ(image_long_long_integer(int64_min), "-9223372036854775808");
  EXPECT_EQ(image_long_long_integer(int64_max), " 9223372036854775807");
  // Every digit count, at both ends.
  for (std::int64_t t = 1;; t *= 10) {
    // t and t - 1 are the smallest value with one digit count and the largest with the count
    // before it; the other two are their negatives.
    for (std::int64_t v : {t, t - 1, -t, 1 - t}) {
      SCOPED_TRACE(v);
      // to_string already supplies the minus, so only values that are not negative need the blank
      // added.
      std::string expected = (v < 0 ? "" : " ") + std::to_string(v);
      EXPECT_EQ(image_long_long_integer(v), expected);
      if (fits_32(v)) {
        EXPECT_EQ(image_integer(static_cast<std::int32_t>(v)), expected);
      }
    }
    // The loop must end here: another multiplication by ten would overflow int64.
    if (t == 1000000000000000000) break;
  }
}

TEST(ImageInteger, SetAppendsWithoutBlank) {
  // Unlike image_integer, the set form puts no blank before a positive value, so 42 takes two
  // characters. The lowest values below fill their room exactly, 11 and 20 characters with the
  // sign.
  std::string s32 = written([](char* s, int& p) { set_image_integer(42, s, p); }, 2, 11);
  EXPECT_EQ(s32, "42");
  EXPECT_EQ(written([](char* s, int& p) { set_image_integer(int32_min, s, p); }, 11, 11),
            "-2147483648");
  EXPECT_EQ(written([](char* s, int& p) { set_image_long_long_integer(int64_min, s, p); }, 20, 20),
            "-9223372036854775808");
  EXPECT_EQ(written([](char* s, int& p) { set_image_long_long_integer(0, s, p); }, 1, 20), "0");
}

// An image computed with whole strings of digits, independent of the digit-position rules.
std::string increment(std::string d) {
  // Adds one to a string of digits, working from the right: nines become 0 until a digit can be
  // raised. "0995" gives "0996", while "999" runs out of digits and gives "1000", one longer,
  // which the callers have to allow for.
  for (std::size_t i = d.size(); i-- > 0;) {
    if (d[i] != '9') {
      ++d[i];
      return d;
    }
    d[i] = '0';
  }
  return "1" + d;
}

// Works on the magnitude as text and adds the sign and blanks last. For 9995 at scale 3 with aft 2
// and exp 0, the text splits into "9" and "995"; the dropped 5 rounds up, "999" becomes "1000",
// and splitting off two places again gives "10.00". The scale must be moderate, since its zeros
// are really built, and exp must not be negative, since any value but 0 selects the exponent form.
std::string reference(std::int64_t v, int scale, int fore, int aft, int exp) {
  bool minus = v < 0;
  // Negated as an unsigned number, because the magnitude of int64_min does not fit int64.
  std::uint64_t u = minus ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  std::string mag = std::to_string(u);
  // An aft of 0 or less still gives one digit after the point.
  std::size_t a = static_cast<std::size_t>(aft > 1 ? aft : 1);
  std::string lead;
  std::string tail;
  if (exp == 0) {
    std::string whole = mag;
    std::string frac;
    if (u != 0 && scale < 0) whole += rep(static_cast<std::size_t>(-scale), '0');
    if (scale > 0) {
      std::size_t sc = static_cast<std::size_t>(scale);
      // Pads so that one digit remains before the point: 5 at scale 3 becomes "0005", which splits
      // into "0" and "005".
      if (whole.size() <= sc) whole = rep(sc - whole.size() + 1, '0') + whole;
      frac = whole.substr(whole.size() - sc);
      whole.resize(whole.size() - sc);
    }
    if (frac.size() > a) {
      // The first dropped digit alone decides, which rounds ties away from zero on the magnitude.
      bool up = frac[a] >= '5';
      frac.resize(a);
      if (up) {
        // Both parts are raised as one string so that a carry can cross the point. The result may
        // be one digit longer, so it is split again by counting a places from the right.
        std::string all = increment(whole + frac);
        whole = all.substr(0, all.size() - a);
        frac = all.substr(all.size() - a);
      }
    }
    frac += rep(a - frac.size(), '0');
    // When the whole part is nothing but zeros, the search finds no digit and the erase empties
    // the string; the next line then restores a single 0.
    whole.erase(0, whole.find_first_not_of('0'));
    if (whole.empty()) whole = "0";
    lead = whole;
    tail = "." + frac;
  } else {
    std::string sig = mag;
    // The exponent of the first digit: 300000 at scale 2 has six digits, so 6 - 1 - 2 = 3. Zero
    // has no leading digit to place and takes exponent 0.
    std::int64_t x = u == 0 ? 0 : static_cast<std::int64_t>(mag.size()) - 1 - scale;
    if (sig.size() > a + 1) {
      bool up = sig[a + 1] >= '5';
      sig.resize(a + 1);
      if (up) sig = increment(sig);
      // A carry out of the first digit leaves one digit too many. 9995 at scale 3 with aft 2 goes
      // from "999" to "1000", is cut to "100", and the exponent rises from 0 to 1, giving
      // "1.00E+1".
      if (sig.size() > a + 1) {
        sig.resize(a + 1);
        ++x;
      }
    }
    sig += rep(a + 1 - sig.size(), '0');
    std::string xs = std::to_string(x < 0 ? -x : x);
    // exp counts the sign too, so the digits are filled only to exp - 1: an exponent of 3 with exp
    // 3 is written "+03". A longer exponent is kept whole.
    if (static_cast<int>(xs.size()) < exp - 1) xs = rep(exp - 1 - xs.size(), '0') + xs;
    lead = sig.substr(0, 1);
    tail = "." + sig.substr(1) + "E" + (x < 0 ? "-" : "+") + xs;
  }
  // The sign comes from the value before rounding, so -0.01 shown to one place is "-0.0". It is
  // added before the blanks because it counts towards fore.
  if (minus) lead = "-" + lead;
  if (static_cast<int>(lead.size()) < fore) lead = rep(fore - lead.size(), ' ') + lead;
  return lead + tail;
}

// Holds the model to the hand-written images, so that an error in the model itself does not go
// unnoticed in the sweeps.
TEST(ImageDecimal, ReferenceRowsAgree) {
  for (const auto* table : {&rows, &rows_64}) {
    for (const row& r : *table) {
      // Passes over rows the model cannot take: scales whose zeros would be far too many to build,
      // and negative layout numbers. A negative exp means the plain form to the tested functions,
      // but the exponent form to reference.
      if (r.scale < -300 || r.scale > 300 || r.fore < 0 || r.aft < 0 || r.exp < 0) continue;
      SCOPED_TRACE(::testing::Message() << "v " << r.v << " scale " << r.scale);
      EXPECT_EQ(reference(r.v, r.scale, r.fore, r.aft, r.exp), r.image);
    }
  }
}

TEST(ImageDecimal, RandomSweep) {
  // The fixed seed makes a failing run repeatable with the same standard library.
  std::mt19937_64 rng(20240601);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int i = 0; i < 200000; ++i) {
    std::int64_t v;
    // Mixes small values, full-range 32-bit and 64-bit values, and runs of nines, since evenly
    // drawn 64-bit values would almost never be short or carry far.
    switch (pick(0, 3)) {
      case 0:
        v = pick(-100000, 100000);
        break;
      case 1:
        v = static_cast<std::int32_t>(rng());
        break;
      case 2:
        v = static_cast<std::int64_t>(rng());
        break;
      default:
        // Runs of nines, to carry.
        v = static_cast<std::int64_t>(std::stoull(rep(static_cast<std::size_t>(pick(1, 18)), '9')));
        if (pick(0, 1)) v = -v;
        break;
    }
    // One time in ten the scale may lie well outside the digits; otherwise it stays where the
    // point falls in or near them.
    int scale = pick(0, 9) == 0 ? pick(-40, 40) : pick(-3, 20);
    int fore = pick(0, 24);
    int aft = pick(0, 22);
    int exp = pick(0, 2) == 0 ? 0 : pick(0, 5);
    std::string expected = reference(v, scale, fore, aft, exp);
    SCOPED_TRACE(::testing::Message() << "v " << v << " scale " << scale << " fore " << fore
                                      << " aft " << aft << " exp " << exp);
    ASSERT_EQ(image64(v, scale, fore, aft, exp), expected);
    if (fits_32(v)) {
      ASSERT_EQ(image32(static_cast<std::int32_t>(v), scale, fore, aft, exp), expected);
    }
  }
}

// Layouts as wide as a field allows, at scales far from the value's digits.
TEST(ImageDecimal, RandomSweepWideLayouts) {
  std::mt19937_64 rng(7031);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int i = 0; i < 20000; ++i) {
    // The inner cast keeps the low 32 bits with their sign, so about half the values also reach
    // the 32-bit check below.
    std::int64_t v = pick(0, 1) ? static_cast<std::int64_t>(rng())
                                : static_cast<std::int64_t>(static_cast<std::int32_t>(rng()));
    // Single digits combined with scales up to 300 either way give images that are nearly all
    // filled-in zeros.
    if (pick(0, 7) == 0) v = pick(-9, 9);
    int scale = pick(-300, 300);
    int fore = pick(0, 255);
    int aft = pick(0, 255);
    int exp = pick(0, 1) ? 0 : pick(1, 255);
    std::string expected = reference(v, scale, fore, aft, exp);
    SCOPED_TRACE(::testing::Message() << "v " << v << " scale " << scale << " fore " << fore
                                      << " aft " << aft << " exp " << exp);
    ASSERT_EQ(image64(v, scale, fore, aft, exp), expected);
    if (fits_32(v)) {
      ASSERT_EQ(image32(static_cast<std::int32_t>(v), scale, fore, aft, exp), expected);
    }
  }
}

// set_image_decimal writes common fields without the layout step; both give the same text.
TEST(ImageDecimal, SameAsTheLayoutStep) {
  std::mt19937 rng(977);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int i = 0; i < 100000; ++i) {
    auto v = static_cast<std::int32_t>(pick(0, 1) ? static_cast<std::int32_t>(rng())
                                                  : pick(-99999, 99999));
    int scale = pick(-2, 12);
    int fore = pick(0, 14);
    int aft = pick(0, 12);
    int exp = pick(0, 4) == 0 ? pick(0, 3) : 0;
    SCOPED_TRACE(::testing::Message() << "v " << v << " scale " << scale << " fore " << fore
                                      << " aft " << aft << " exp " << exp);
    // The layout step takes the digits with their leading blank or minus, just as image_integer
    // returns them.
    std::string digs = image_integer(v);
    std::int64_t n =
        decimal_digits_length(digs.data(), static_cast<int>(digs.size()), scale, fore, aft, exp);
    // The room is exactly the announced length, so the rear guard begins right behind the image.
    std::string laid_out = written(
        [&](char* s, int& p) {
          set_decimal_digits(digs.data(), static_cast<int>(digs.size()), s, p, scale, fore, aft,
                             exp);
        },
        n, static_cast<std::size_t>(n));
    ASSERT_EQ(image32(v, scale, fore, aft, exp), laid_out);
  }
}

// The values at every digit count and sign change, runs of nines to carry, and some at random.
std::vector<std::int32_t> edge_values() {
  std::vector<std::int32_t> values = {0, int32_min, int32_min + 1, int32_max};
  // t is 64 bits wide because 5 * t and 9.5 t pass the 32-bit range at the largest powers; fits_32
  // then drops those values.
  for (std::int64_t t = 1; t <= 1000000000; t *= 10) {
    // The fives and the 9.5 t sit on rounding ties. The last entry is 9.5 t in whole numbers: t =
    // 100 gives 950, while t = 1 gives just 0.
    for (std::int64_t v : {t - 1, t, t + 1, 5 * t, -t + 1, -t, -t - 1, -5 * t, 95 * (t / 10)}) {
      if (fits_32(v)) values.push_back(static_cast<std::int32_t>(v));
    }
  }
  std::mt19937 rng(4242);
  for (int i = 0; i < 40; ++i) {
    values.push_back(static_cast<std::int32_t>(rng()));
    // Spreads values over -10000000 to 10000000, since an evenly drawn 32-bit value rarely has
    // fewer than eight digits.
    values.push_back(static_cast<std::int32_t>(rng() % 20000001) - 10000000);
  }
  return values;
}

// set_image_decimal gives the layout step's image byte for byte, and neither writes outside it.
void expect_same_as_laid_out(std::int32_t v, int scale, int fore, int aft, int exp) {
  SCOPED_TRACE(::testing::Message() << "v " << v << " scale " << scale << " fore " << fore
                                    << " aft " << aft << " exp " << exp);
  // Both writers are held to this one length, so a wrong length fails even when the two texts
  // agree.
  std::int64_t n = image_length_decimal(v, scale, fore, aft, exp);
  std::string laid_out =
      written([&](char* s, int& p) { set_image_decimal_laid_out(v, s, p, scale, fore, aft, exp); },
              n, static_cast<std::size_t>(n));
  EXPECT_EQ(written([&](char* s, int& p) { set_image_decimal(v, s, p, scale, fore, aft, exp); }, n,
                    static_cast<std::size_t>(n)),
            laid_out);
}

// The plain form on every layout near the ones the inline path takes.
TEST(ImageDecimal, InlinePathSameAsLaidOut) {
  const std::vector<std::int32_t> values = edge_values();
  // The three ranges make 13 * 22 * 15 = 4290 layouts, each run with all the edge values. They
  // include -1, which the functions must treat as the nearest meaningful width.
  for (int scale = -1; scale <= 11; ++scale) {
    for (int fore = -1; fore <= 20; ++fore) {
      for (int aft = -1; aft <= 13; ++aft) {
        for (std::int32_t v : values) {
          expect_same_as_laid_out(v, scale, fore, aft, 0);
          // A failed EXPECT inside the helper does not stop this loop, so the test leaves by hand
          // at the first mismatch instead of reporting a flood of them.
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

// The exponent form, at scales as far as the exponent reaches.
TEST(ImageDecimal, ExponentFormSameAsLaidOut) {
  const std::vector<std::int32_t> values = edge_values();
  // The extreme scales can be written out here because the exponent form puts the scale into the
  // exponent instead of into zeros; the plain form would need about two billion of them.
  for (int scale : {-12, -1, 0, 1, 2, 3, 9, 10, 14, 300, int32_max, int32_min, int32_min + 5}) {
    for (int fore : {-1, 0, 1, 2, 3, 7, 12}) {
      for (int aft = -1; aft <= 11; ++aft) {
        for (int exp : {1, 2, 3, 5, 12}) {
          for (std::int32_t v : values) {
            expect_same_as_laid_out(v, scale, fore, aft, exp);
            if (::testing::Test::HasFailure()) return;
          }
        }
      }
    }
  }
}

// The length worked out from the digit count equals the count of what the layout step writes,
// for 32- and 64-bit values at every digit count, with carries out of the first digit in both
// forms, at scales on both sides of the digits.
TEST(ImageDecimal, LengthFromTheDigitCountIsTheCountedLength) {
  std::vector<std::int64_t> values = {int64_min, int64_min + 1, int64_max};
  for (std::int32_t v : edge_values()) values.push_back(v);
  std::mt19937_64 rng(31337);
  // Setting t to 0 ends the loop after 1000000000000000000, before the next multiplication could
  // overflow.
  for (std::int64_t t = 10; t > 0; t = t < int64_max / 10 ? t * 10 : 0) {
    // 9.5 t passes the 64-bit range at the last t.
    const std::int64_t nine_and_a_half = t < int64_max / 10 ? 95 * (t / 10) : t + t / 2;
    for (std::int64_t v : {t - 1, t, nine_and_a_half, -(t - 1), -t,
                           static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(t))})
      values.push_back(v);
    // Nines and then a 5: rounding the 5 away carries to exactly the next power of ten.
    for (std::int64_t unit = 1; unit < t; unit *= 10) {
      // With t = 1000 and unit = 1 this is 995, which rounds to 1.0E+3 when two digits are kept.
      // The line after adds the same value negated.
      values.push_back(t - 5 * unit);
      values.push_back(5 * unit - t);
    }
  }
  std::vector<std::string> digit_strings;
  // The strings are made once, as the loops below go through the whole list again for each of 2464
  // layouts.
  for (std::int64_t v : values) digit_strings.push_back(image_long_long_integer(v));
  for (int scale : {-25, -1, 0, 1, 2, 4, 9, 10, 12, 20, int32_max}) {
    for (int fore : {-1, 0, 1, 2, 10, 11, 21}) {
      for (int aft : {-1, 0, 1, 2, 3, 5, 9, 12}) {
        for (int exp : {0, 1, 2, 12}) {
          for (std::size_t i = 0; i < values.size(); ++i) {
            const std::int64_t v = values[i];
            const std::string& d = digit_strings[i];
            const std::int64_t counted =
                decimal_digits_length(d.data(), static_cast<int>(d.size()), scale, fore, aft, exp);
            // Called only when an assertion fails, as its text is streamed then and not before. A
            // SCOPED_TRACE would format the message on every pass of this innermost loop.
            const auto where = [&] {
              return ::testing::Message() << "v " << v << " scale " << scale << " fore " << fore
                                          << " aft " << aft << " exp " << exp;
            };
            ASSERT_EQ(image_length_long_long_decimal(v, scale, fore, aft, exp), counted) << where();
            if (fits_32(v)) {
              ASSERT_EQ(image_length_decimal(static_cast<std::int32_t>(v), scale, fore, aft, exp),
                        counted)
                  << where();
            }
          }
        }
      }
    }
  }
}

TEST(ImageDecimal, NoHeapOnTheImagePath) {
  // Has to hold the four images of one pass, which are written one behind the other as p moves on.
  char s[800];
  std::int64_t sum = 0;
  // Between this reading and the one after the loop nothing may use std::string or the written
  // helper, whose own allocations would be counted.
  const long before = coinfold::testing::allocation_count();
  for (std::int32_t v = -5000; v <= 5000; ++v) {
    int p = 0;
    // The factors keep the products in range: 5000 * 2011 fits 32 bits, and 5000 * 7000000000009
    // two lines below fits 64.
    set_image_decimal(v * 2011, s, p, 2, 10, 4, 0);
    set_image_decimal(v, s, p, 3, 1, 2, 2);
    set_image_long_long_decimal(std::int64_t{v} * 7000000000009, s, p, 5, 20, 3, 0);
    set_image_long_long_decimal(v, s, p, -7, 1, 3, 4);
    // Adds up the results so that the check on sum after the loop depends on the work done here.
    sum += p + image_length_decimal(v, 2, 10, 4, 0) + image_length_long_long_decimal(v, 2, 7, 2, 3);
  }
  EXPECT_EQ(coinfold::testing::allocation_count() - before, 0);
  EXPECT_GT(sum, 0);
}

}  // namespace
}  // namespace coinfold::decimal
