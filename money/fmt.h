// {fmt} formatting of decimal fixed-point values, exact to the last digit.
//
// The field format (what follows the colon in "{:...}") chooses the layout;
// every part may be left out:
//
//   format ::= [fore] ["." aft] ["e" exp]
//
//   fore  the least number of characters before the point, sign and leading
//         blanks included (default: the type's Fore);
//   aft   the number of digits after the point, 0 giving one (default: the
//         type's Aft);
//   exp   with "e", the exponent form with at least exp characters after the
//         "E", sign included (default 0: no exponent).
//
// Each number is 0 .. 255. "{}" gives to_string's text ("   3000.00" for
// dollars); "{:10.4}" gives "      3000.0000"; "{:1.2e3}" gives "3.00E+03".
// The digits come from the scaled count itself, never through a double.
// This header needs {fmt}; the coinfold libraries do not.
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include <coinfold/money/dollars.h>

template <class R, int S, R F, R L, int Fo, int A>
struct fmt::formatter<coinfold::money::basic_fixed_decimal<R, S, F, L, Fo, A>> {
  int fore = Fo;
  int aft = A;
  int exp = 0;

  constexpr auto parse(format_parse_context& ctx) -> format_parse_context::iterator {
    auto it = ctx.begin();
    const auto end = ctx.end();
    const auto number = [&](int& to) {
      if (it == end || *it < '0' || *it > '9') throw format_error("a layout width expected");
      int n = 0;
      while (it != end && *it >= '0' && *it <= '9') {
        n = n * 10 + (*it - '0');
        if (n > coinfold::money::width_last) throw format_error("a layout width above 255");
        ++it;
      }
      to = n;
    };
    if (it != end && *it >= '0' && *it <= '9') number(fore);
    if (it != end && *it == '.') {
      ++it;
      number(aft);
    }
    if (it != end && *it == 'e') {
      ++it;
      number(exp);
    }
    if (it != end && *it != '}') throw format_error("invalid decimal field format");
    return it;
  }

  template <class FormatContext>
  auto format(coinfold::money::basic_fixed_decimal<R, S, F, L, Fo, A> x, FormatContext& ctx) const
      -> decltype(ctx.out()) {
    char text[coinfold::money::text_room];
    if (const std::size_t n = coinfold::money::decimal_text(text, x.count(), S, fore, aft, exp))
      return std::copy(text, text + n, ctx.out());
    const std::string long_text = coinfold::money::decimal_text(x.count(), S, fore, aft, exp);
    return std::copy(long_text.begin(), long_text.end(), ctx.out());
  }
};
