// std::format of decimal fixed-point values, with the same field format as
// the {fmt} formatter (field_format.h). Without <format> (a standard library
// that does not announce __cpp_lib_format) the header holds nothing.
#pragma once

#include <version>

#if defined(__cpp_lib_format)
#include <format>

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
    return layout.write(x, ctx.out());
  }
};
#endif
