// The table of field formats that the {fmt} and the standard formatters are
// both held to: every part of the format, every refusal with its text, and the
// locale's marks under L. Each formatter's test runs it through its own
// library.
#pragma once

#include <cstdint>
#include <locale>
#include <string>
#include <string_view>

#include <coinfold/money/dollars.h>
#include "tests/money/grouping_table.h"
#include "tests/support/money_types.h"

namespace coinfold::testing {

namespace format_cases {

namespace money = coinfold::money;
using coinfold::testing::balance;
using coinfold::testing::hundreds;
using coinfold::testing::ledger;
using money::dollars;
using wide = money::fixed_decimal<2, -2147483647 - 1, 2147483647, 9, 2>;
using whole =
    money::fixed_decimal_64<0, -9'223'372'036'854'775'807 - 1, 9'223'372'036'854'775'807, 20, 0>;

// The marks of a locale given outright, so that the table does not hang on
// the locales a machine has installed.
class marks : public std::numpunct<char> {
 public:
  // The grouping is one byte a group, giving its size in digits from the point leftwards; the last
  // size repeats.
  marks(char point, char separator, std::string grouping)
      : point_(point), separator_(separator), grouping_(std::move(grouping)) {}

 private:
  char do_decimal_point() const override { return point_; }
  char do_thousands_sep() const override { return separator_; }
  std::string do_grouping() const override { return grouping_; }
  char point_;
  char separator_;
  std::string grouping_;
};

// The locale owns the new facet and deletes it with its last copy, because marks leaves the
// facet's reference count at its default of 0. The other facets are those of the classic locale.
inline std::locale with_marks(char point, char separator, std::string grouping) {
  return std::locale(std::locale::classic(), new marks(point, separator, std::move(grouping)));
}

// check(label, format, value, want): format applied to the value gives want.
// refuse(label, format, error): the format is refused with that text.
template <class Check, class Refuse>
void each_case(Check check, Refuse refuse) {
  // The sample values by their scale: total is 3000.00, minus is -0.005 at three places, million
  // is 1234567.89. The value types differ from row to row, so check has to be generic in its
  // value.
  const dollars total = dollars::from_count(300'000);
  const balance minus = balance::from_count(-5);
  const wide million = wide::from_count(123'456'789);
  const wide less = wide::from_count(-123'456'789);
  check("empty: Aft places, no blanks", "{}", total, "3000.00");
  // The number takes 9 characters at four places, so 6 blanks lead it.
  check("width is the whole field", "{:15.4}", total, "      3000.0000");
  check("width only", "{:12}", total, "     3000.00");
  check("a narrow width widens", "{:3}", total, "3000.00");
  check("precision only", "{:.1}", total, "3000.0");
  check("precision 0: no places", "{:.0}", dollars::from_count(123'456), "1235");
  // -2.500 goes to -3; rounding half to even would give -2.
  check("precision 0 rounds half away from zero", "{:.0}", balance::from_count(-2'500), "-3");
  check("precision 0 below half", "{:.0}", balance::from_count(2'499), "2");
  // -0.400 rounds to nothing, but the sign is taken from the amount before rounding and stays.
  check("precision 0 keeps the sign of a rounded zero", "{:.0}", balance::from_count(-400), "-0");
  check("precision 0 of zero", "{:+.0}", dollars::from_count(0), "+0");
  // A count of 1000 is 100,000 here. Without a precision the type prints one place, 100000.0;
  // precision 0 drops the point as well.
  check("precision 0 at a negative scale", "{:.0}", hundreds::from_count(1000), "100000");
  check("precision 0 of a zero at a negative scale", "{:.0}", hundreds::from_count(0), "0");
  // The count is the largest of 32 bits, so adding half a unit, 50, before dividing by 100 would
  // overflow in that width.
  check("precision 0 at the 32-bit end", "{:.0}", wide::from_count(2147483647), "21474836");
  // The magnitude of this count, 2^63, has no signed 64-bit value, so negating the count as it
  // stands would overflow.
  check("precision 0 at the 64-bit end", "{:.0}", whole::from_count(-9'223'372'036'854'775'807 - 1),
        "-9223372036854775808");
  // 9.50 rounds up to 10 and gains a digit; the fill is worked out afterwards, 8 less 2.
  check("precision 0 with a width", "{:*>8.0f}", dollars::from_count(950), "******10");
  check("precision 0 in the exponent form", "{:.0e}", total, "3E+03");
  check("precision 0 in the exponent form rounds", "{:.0e2}", dollars::from_count(126), "1E+0");
  // 999.99 is 9.9999E+02, which rounds to 10 and so must become 1 with the exponent raised to 03.
  check("precision 0 in the exponent form carries", "{:.0e}", dollars::from_count(99'999), "1E+03");
  check("precision 0 in the exponent form below one", "{:.0e}", minus, "-5E-03");
  check("precision 0 in the exponent form of zero", "{:.0e}", dollars::from_count(0), "0E+00");
  // 0.015 is 1.5E-02, and the half rounds up to 2. The 5 after e counts the sign, so four digits
  // follow it.
  check("precision 0 in a wide exponent", "{:.0e5}", balance::from_count(15), "2E-0002");
  check("type's Aft of 1 at a negative scale", "{}", hundreds::from_count(1000), "100000.0");
  check("precision rounds away from zero", "{:.2}", minus, "-0.01");
  check("a rounded zero keeps its sign", "{:.2}", balance::from_count(-4), "-0.00");
  check("f is the plain form", "{:f}", total, "3000.00");
  check("e: a sign and two exponent digits", "{:e}", total, "3.00E+03");
  check("e with a precision", "{:.1e}", total, "3.0E+03");
  // The exponent width is a minimum: 1 leaves no room for a digit after the sign, yet the digit is
  // written.
  check("e with its exp", "{:.2e1}", total, "3.00E+3");
  check("e with a wide exp", "{:e5}", total, "3.00E+0003");
  check("zero in the exponent form", "{:14.2e}", dollars::from_count(0), "      0.00E+00");
  check("the exponent form rounds", "{:.1e2}", dollars::from_count(126), "1.3E+0");
  check("left", "{:<12}", total, "3000.00     ");
  check("right", "{:>12}", total, "     3000.00");
  // Five blanks are to be shared, 2 on the left and 3 on the right.
  check("centre, the odd one on the right", "{:^12}", total, "  3000.00   ");
  check("fill", "{:*<12}", total, "3000.00*****");
  // The width counts a fill as one character whatever its bytes: 9 less the 7 of the number gives
  // two fills, four bytes in all.
  check("fill of two bytes", "{:é>9}", total, "éé3000.00");
  check("fill of three bytes", "{:€^12}", total, "€€3000.00€€€");
  check("fill of four bytes", "{:\xF0\x9F\x92\xB0<8}", total, "3000.00\xF0\x9F\x92\xB0");
  // The first < is the fill because an align follows it, so the format is looked at one character
  // ahead before < is taken as an align.
  check("an align character as fill", "{:<>9}", total, "<<3000.00");
  check("a wide field of fill", "{:*>300}", total, std::string(293, '*') + "3000.00");
  check("plus", "{:+}", total, "+3000.00");
  check("space", "{: }", total, " 3000.00");
  check("minus is the default", "{:-}", total, "3000.00");
  check("plus on zero", "{:+}", dollars::from_count(0), "+0.00");
  check("plus on a negative", "{:+}", minus, "-0.005");
  // The blank here is the sign option, not a fill, since no align follows. A negative amount shows
  // its minus instead, and the width of 10 adds four blanks.
  check("space on a negative", "{: 10}", minus, "    -0.005");
  check("sign inside the width", "{:+10}", total, "  +3000.00");
  // The sign comes first and counts in the width: 1 sign, 4 zeros and 7 characters of number make
  // 12.
  check("zeros after the sign", "{:+012}", total, "+00003000.00");
  check("zeros after the minus", "{:010}", minus, "-00000.005");
  check("zeros in the exponent form", "{:012e}", total, "00003.00E+03");
  check("an align makes 0 no padding", "{:<010}", total, "3000.00   ");
  // -5.000E-3 takes 9 of the 16 characters; the other 7 split into 3 and 4. The plus has no effect
  // on a negative amount.
  check("all together", "{:_^+16.3e2}", minus, "___-5.000E-3____");
  check("negative", "{}", minus, "-0.005");
  check("the 64-bit ends", "{}", ledger::from_count(9'000'000'000'000'000'000),
        "90000000000000000.00");
  check("the 64-bit low end", "{}", ledger::from_count(-9'000'000'000'000'000'000),
        "-90000000000000000.00");
  check("a negative scale", "{}", hundreds::from_count(1000), "100000.0");
  // Grouping.
  check("comma", "{:,}", million, "1,234,567.89");
  check("comma with f", "{:,.2f}", million, "1,234,567.89");
  check("underscore", "{:_}", million, "1_234_567.89");
  check("grouping of a negative", "{:,}", less, "-1,234,567.89");
  // 999.99 has only three digits before the point, so no separator appears.
  check("grouping of fewer than four digits", "{:,}", dollars::from_count(99'999), "999.99");
  check("grouping of exactly four digits", "{:,}", dollars::from_count(123'456), "1,234.56");
  check("grouping with precision 0", "{:,.0}", million, "1,234,568");
  check("grouping in the width", "{:>14,}", million, "  1,234,567.89");
  check("grouping, fill and align", "{:*^20,.2f}", less, "***-1,234,567.89****");
  check("grouping with a sign", "{:+,}", million, "+1,234,567.89");
  // Padding zeros count as digits for the grouping, and the separators they bring count in the
  // width: 0,001,234.00 is exactly 12.
  check("zeros are grouped", "{:012,.2f}", dollars::from_count(123'400), "0,001,234.00");
  check("zeros short of a group", "{:09,}", dollars::from_count(123'400), "01,234.00");
  // Eleven characters would be ,001,234.00, so one more zero is written and the field comes out at
  // 12, wider than asked.
  check("zeros never start with a separator", "{:011,}", dollars::from_count(123'400),
        "0,001,234.00");
  // The same rule below one: 000.500 takes 7 characters, an eighth would be a leading separator,
  // and the result is 9 wide.
  check("zeros fill a short group", "{:08,}", balance::from_count(500), "0,000.500");
  // The minus takes one of the 14 characters and stays ahead of the zeros, which leaves room for a
  // single 0.
  check("zeros after a minus, grouped", "{:014,}", less, "-01,234,567.89");
  check("a width the digits pass", "{:05,}", million, "1,234,567.89");
  check("grouping of the 64-bit end", "{:,}", whole::from_count(-9'223'372'036'854'775'807 - 1),
        "-9,223,372,036,854,775,808.0");
  check("grouping at a negative scale", "{:_.0}", hundreds::from_count(1000), "100_000");
  // The exponent form has one digit before the point, so the comma is accepted and changes
  // nothing.
  check("grouping in the exponent form", "{:,e}", million, "1.23E+06");
  // Refusals, each with its reason.
  refuse("an unknown type", "{:x}", "the types of a decimal amount are f and e");
  refuse("a type after the type", "{:7.2x}", "the types of a decimal amount are f and e");
  refuse("no precision after the point", "{:.}", "a precision expected after the point");
  refuse("no precision before the type", "{:.e}", "a precision expected after the point");
  // 255 is the greatest precision accepted; the exponent width below has the same limit and a text
  // of its own.
  refuse("too many places", "{:.300}", "the precision is more than 255 places");
  refuse("no exponent width", "{:e0}", "an exponent of at least one character expected");
  refuse("too wide an exponent", "{:e256}", "the exponent width is more than 255 characters");
  refuse("an alternate form", "{:#}", "a decimal amount has no alternate form (#)");
  // A nested {} would take the number from another argument at run time; it is refused by name
  // both as width and as precision.
  refuse("a width from an argument", "{:{}}",
         "a width or precision of a decimal amount is a number, not an argument");
  refuse("a precision from an argument", "{:.{}}",
         "a width or precision of a decimal amount is a number, not an argument");
  refuse("two types", "{:ee}", "one type only in the format of a decimal amount");
  // 3000000000 does not fit a signed 32-bit integer, so a reader of the digits has to notice the
  // overflow while it adds them up.
  refuse("too wide", "{:3000000000}", "the width is more than 2147483647");
  refuse("two signs", "{:+-}", "one sign only in the format of a decimal amount");
  refuse("a brace as fill", "{:{<5}", "a brace cannot be the fill");
  refuse("a sign-aware align", "{:=10}", "the aligns of a decimal amount are <, > and ^");
  // The rows from here fix the order of the parts: width, one separator or L, precision, type. L
  // also excludes a separator, as both would set the grouping.
  refuse("two separators", "{:,_}",
         "one grouping separator only in the format of a decimal amount");
  refuse("a separator after the precision", "{:.2,}",
         "a grouping separator comes after the width, before the precision");
  refuse("a separator with L", "{:,L}",
         "L takes the locale's grouping: no separator of the format with it");
  refuse("L after the type", "{:fL}", "L comes before the type");
  // C3 calls for a continuation byte and a brace follows. The rows below break one UTF-8 rule
  // each: C0 A0 spells a blank in two bytes, ED A0 80 is U+D800, F4 90 80 80 is U+110000, and E2
  // 82 lacks its third byte.
  refuse("a lead byte alone as fill", "{:\xC3}<9}", "the fill is not one UTF-8 code point");
  refuse("a continuation byte as fill", "{:\x80<9}", "the fill is not one UTF-8 code point");
  refuse("an overlong fill", "{:\xC0\xA0<9}", "the fill is not one UTF-8 code point");
  refuse("a surrogate as fill", "{:\xED\xA0\x80<9}", "the fill is not one UTF-8 code point");
  refuse("a fill past U+10FFFF", "{:\xF4\x90\x80\x80<9}", "the fill is not one UTF-8 code point");
  refuse("a cut sequence as fill", "{:\xE2\x82<9}", "the fill is not one UTF-8 code point");
  // A whole code point is not enough for a fill; without an align after it the é cannot be
  // anything else in the format either.
  refuse("a code point without an align", "{:é9}",
         "a fill must be followed by an align (<, > or ^)");
}

// check(label, format, locale, value, want): under L, the locale's marks.
template <class Check>
void each_localized_case(Check check) {
  const auto million = wide::from_count(123'456'789);
  // "\3" is the single byte 3, not the character 3, so it means groups of three.
  const std::locale german = with_marks(',', '.', "\3");
  // Three digits next to the point, then twos without end, as the last size repeats: 12,34,567.
  const std::locale indian = with_marks('.', ',', "\3\2");
  const std::locale spaced = with_marks(',', ' ', "\3");
  // The byte 0x7F is the greatest signed char, which tells the library that no further group
  // follows, so the digits left of the first separator run on unbroken.
  const std::locale once = with_marks('.', '\'', std::string("\3\x7F", 2));
  const std::locale plain = std::locale::classic();
  check("German marks", "{:L}", german, million, "1.234.567,89");
  check("groups of two after three", "{:L}", indian, million, "12,34,567.89");
  check("groups of two, a larger amount", "{:L}", indian, ledger::from_count(123'456'789'012),
        "1,23,45,67,890.12");
  check("a blank separator", "{:L}", spaced, million, "1 234 567,89");
  check("one group, then none", "{:L}", once, ledger::from_count(123'456'789'012),
        "1234567'890.12");
  check("the classic locale has no groups", "{:L}", plain, million, "1234567.89");
  // The zeros follow the locale's groups too: 0,12,34,567.89 fills the 14 characters with one zero
  // and its separator.
  check("L with a width and zeros", "{:014L}", indian, million, "0,12,34,567.89");
  check("L with fill and align", "{:*<16L}", german, million, "1.234.567,89****");
  check("L with precision 0", "{:.0L}", german, million, "1.234.568");
  // Only the decimal point of the locale shows here, as one leading digit leaves nothing to group.
  check("L in the exponent form", "{:Le}", german, million, "1,23E+06");
  check("L of a negative", "{:+L}", german, wide::from_count(-5), "-0,05");
  // The comma and the point are the format's own here, though the German locale is passed in and
  // would swap them.
  check("without L the locale is not used", "{:,}", german, million, "1,234,567.89");
}

// check(format, value, want) for every row of the table made from Python's format(Decimal, field):
// random amounts at Scale 1, 2 and 4 under random grouped fields.
template <int Scale>
using grouped_amount = money::fixed_decimal_64<Scale, -9'223'372'036'854'775'807 - 1,
                                               9'223'372'036'854'775'807, 20, Scale>;

// Here check gets the whole row in place of a label and wanted text, so the caller takes the
// expected result from the row itself.
template <class Check>
void each_grouping_row(Check check) {
  for (const grouping_row& row : grouping_table) {
    const std::string format = std::string("{:") + row.field + "}";
    // The scale is part of the type but only known from the row at run time, so each scale needs a
    // branch that names its type.
    switch (row.scale) {
      case 1:
        check(format, grouped_amount<1>::from_count(row.count), row);
        break;
      case 2:
        check(format, grouped_amount<2>::from_count(row.count), row);
        break;
      // This branch stands for Scale 4; a table with a further scale needs a case of its own, or
      // its counts would be read at four places.
      default:
        check(format, grouped_amount<4>::from_count(row.count), row);
        break;
    }
  }
}

}  // namespace format_cases

}  // namespace coinfold::testing
