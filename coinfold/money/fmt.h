// {fmt} formatting of decimal fixed-point values, exact to the last digit,
// with the field format of a number: fill, align, sign, width, grouping,
// precision as the places after the point, the locale's marks (L), and the
// types "f" and "e" (field_format.h gives the syntax). "{:15.4}" of 300000
// hundredths gives "      3000.0000", "{:,.2f}" of 123456789 hundredths
// "1,234,567.89". The value is laid out once into a buffer on the stack,
// never through a double and never on the heap. This header needs {fmt};
// the coinfold libraries do not.
#pragma once

#include <fmt/compile.h>
#include <fmt/format.h>

#include <cstddef>
#include <locale>
#include <string>

#include <coinfold/money/dollars.h>
#include <coinfold/money/field_format.h>

template <class R, int S, R F, R L, int Fo, int A>
struct fmt::formatter<coinfold::money::basic_fixed_decimal<R, S, F, L, Fo, A>> {
  coinfold::money::field_format layout;

  constexpr auto parse(format_parse_context& ctx) -> format_parse_context::iterator {
    const auto r = layout.parse(ctx.begin(), ctx.end());
    if (r.error) throw format_error(r.error);
    return r.at;
  }

  template <class FormatContext>
  auto format(coinfold::money::basic_fixed_decimal<R, S, F, L, Fo, A> x, FormatContext& ctx) const
      -> decltype(ctx.out()) {
    // A run of the field handed to {fmt}'s output in one append.
    const auto emit = [](auto out, const char* p, std::size_t n) {
      return fmt::format_to(out, FMT_COMPILE("{}"), fmt::string_view(p, n));
    };
    if (layout.localized) {
      const auto locale = ctx.locale().template get<std::locale>();
      const auto& marks = std::use_facet<std::numpunct<char>>(locale);
      const std::string grouping = marks.grouping();
      return layout.write(x, ctx.out(), emit,
                          {marks.decimal_point(), marks.thousands_sep(), grouping});
    }
    return layout.write(x, ctx.out(), emit, layout.own_marks());
  }
};
