// std::format of decimal fixed-point values, with the same field format as
// the {fmt} formatter (field_format.h): L takes the locale of the call.
// Without <format> (a standard library that does not announce
// __cpp_lib_format) the header holds nothing.
#pragma once

#include <version>

#if defined(__cpp_lib_format)
#include <algorithm>
#include <cstddef>
#include <format>
#include <locale>
#include <string>

#include <coinfold/money/dollars.h>
#include <coinfold/money/field_format.h>

template <class R, int S, R F, R L, int Fo, int A>
struct std::formatter<coinfold::money::basic_fixed_decimal<R, S, F, L, Fo, A>, char> {
  coinfold::money::field_format layout;

  constexpr auto parse(std::format_parse_context& ctx) {
    const auto r = layout.parse(ctx.begin(), ctx.end());
    if (r.error) throw std::format_error(r.error);
    return r.at;
  }

  template <class FormatContext>
  auto format(coinfold::money::basic_fixed_decimal<R, S, F, L, Fo, A> x, FormatContext& ctx) const {
    const auto emit = [](auto out, const char* p, std::size_t n) {
      return std::ranges::copy(p, p + n, out).out;
    };
    if (layout.localized) {
      const std::locale locale = ctx.locale();
      const auto& marks = std::use_facet<std::numpunct<char>>(locale);
      const std::string grouping = marks.grouping();
      return layout.write(x, ctx.out(), emit,
                          {marks.decimal_point(), marks.thousands_sep(), grouping});
    }
    return layout.write(x, ctx.out(), emit, layout.own_marks());
  }
};
#endif
