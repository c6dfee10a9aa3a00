// {fmt} formatting of decimal fixed-point values, exact to the last digit,
// with the field format of a number: fill, align, sign, width, precision
// as Aft, and the types "f" and "e" (field_format.h gives the syntax).
// "{:15.4}" of 300000 hundredths gives "      3000.0000". The value is laid
// out once into a buffer on the stack, never through a double and never on
// the heap. This header needs {fmt}; the coinfold libraries do not.
#pragma once

#include <fmt/compile.h>
#include <fmt/format.h>

#include <type_traits>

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
    using T = coinfold::money::basic_fixed_decimal<R, S, F, L, Fo, A>;
    auto out = ctx.out();
    // With no width there is nothing to pad: a pointer takes the image in place (set_image
    // writes only the image's characters), any other output takes it in one piece.
    if constexpr (std::is_pointer_v<decltype(out)>) {
      if (layout.width == 0) return out + layout.set_image(x, out);
    }
    char image[coinfold::money::field_format::room<T>];
    const int n = layout.set_image(x, image);
    if (n >= layout.width)
      return fmt::format_to(out, FMT_COMPILE("{}"),
                            fmt::string_view(image, static_cast<std::size_t>(n)));
    return layout.pad(image, n, out);
  }
};
