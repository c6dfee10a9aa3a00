// {fmt} formatting of rates, unconstrained values, exact products and
// amounts of a currency, with the field format of an amount
// (field_format.h): "{:>10}" of rate<5>::percent("8.875") gives
// "   0.08875", "{:.2}" of a product of Scale 7 rounds its image to two
// places, half away from zero. This header needs {fmt}; the coinfold
// libraries do not.
#pragma once

#include <fmt/format.h>

#include <cstdint>

#include <coinfold/money/amount.h>
#include <coinfold/money/field_format.h>
#include <coinfold/money/fmt.h>
#include <coinfold/money/product.h>
#include <coinfold/money/rate.h>

namespace coinfold::money::detail {

// A count seen as a value of a type of the Scale and places given, for the
// field format's layout pass.
template <class Rep, int Scale, int Aft>
struct text_of {
  using rep = Rep;
  static constexpr int scale = Scale;
  static constexpr int aft = Aft;
  Rep value;
  constexpr Rep count() const noexcept { return value; }
};

// The formatter of a value of T, shown as its view V.
template <class V>
struct view_formatter {
  field_format layout;

  constexpr auto parse(fmt::format_parse_context& ctx) -> fmt::format_parse_context::iterator {
    const auto r = layout.parse(ctx.begin(), ctx.end());
    if (r.error) throw fmt::format_error(r.error);
    return r.at;
  }

  template <class FormatContext>
  auto write(V x, FormatContext& ctx) const -> decltype(ctx.out()) {
    char image[field_format::room<V>];
    return layout.pad(image, layout.set_image(x, image), ctx.out());
  }
};

}  // namespace coinfold::money::detail

template <int S>
struct fmt::formatter<coinfold::money::rate<S>>
    : coinfold::money::detail::view_formatter<
          coinfold::money::detail::text_of<std::int64_t, S, S>> {
  template <class FormatContext>
  auto format(coinfold::money::rate<S> r, FormatContext& ctx) const -> decltype(ctx.out()) {
    return this->write({r.count()}, ctx);
  }
};

template <class R, int S, std::uint64_t B>
struct fmt::formatter<coinfold::money::unconstrained_decimal<R, S, B>>
    : coinfold::money::detail::view_formatter<
          coinfold::money::detail::text_of<R, S, (S > 0 ? S : 0)>> {
  template <class FormatContext>
  auto format(coinfold::money::unconstrained_decimal<R, S, B> x, FormatContext& ctx) const
      -> decltype(ctx.out()) {
    return this->write({x.count()}, ctx);
  }
};

template <int S, int B>
struct fmt::formatter<coinfold::money::wide_decimal<S, B>> {
  coinfold::money::field_format layout;

  constexpr auto parse(format_parse_context& ctx) -> format_parse_context::iterator {
    const auto r = layout.parse(ctx.begin(), ctx.end());
    if (r.error) throw format_error(r.error);
    return r.at;
  }

  template <class FormatContext>
  auto format(coinfold::money::wide_decimal<S, B> x, FormatContext& ctx) const
      -> decltype(ctx.out()) {
    namespace m = coinfold::money;
    const int aft = layout.aft < 0 ? (S > 0 ? S : 0) : layout.aft;
    char image[1 + m::detail::wide_image_room(S, 255, 255)];
    int n = 0;
    if (x.count() >= 0 && layout.sign != '-') image[n++] = layout.sign;
    n += m::detail::write_wide_image(x.count(), S, aft, layout.exp, image + n);
    return layout.pad(image, n, ctx.out());
  }
};

// A value of a currency formats as its value: "{:>10}" of
// amount<"USD">::literal("19.95") gives "     19.95".
//
// An amount of a currency without minor units has no point in its plain
// form, as in its other text: "{}" of 1500 yen gives "1500", not "1500.0".
template <coinfold::money::currency_code C>
struct fmt::formatter<coinfold::money::amount<C>>
    : fmt::formatter<typename coinfold::money::amount<C>::value_type> {
  constexpr auto parse(format_parse_context& ctx) -> format_parse_context::iterator {
    const auto at = fmt::formatter<typename coinfold::money::amount<C>::value_type>::parse(ctx);
    if constexpr (coinfold::money::amount<C>::scale == 0) {
      if (this->layout.aft < 0 && this->layout.exp == 0) this->layout.aft = 0;
    }
    return at;
  }

  template <class FormatContext>
  auto format(coinfold::money::amount<C> x, FormatContext& ctx) const -> decltype(ctx.out()) {
    return fmt::formatter<typename coinfold::money::amount<C>::value_type>::format(x.value(), ctx);
  }
};
template <coinfold::money::currency_code C, class V>
struct fmt::formatter<coinfold::money::currency_value<C, V>> : fmt::formatter<V> {
  template <class FormatContext>
  auto format(coinfold::money::currency_value<C, V> x, FormatContext& ctx) const
      -> decltype(ctx.out()) {
    return fmt::formatter<V>::format(x.value(), ctx);
  }
};
