// Exchange rates with their two currencies in the type, conversion of an
// amount by one (exact, then rounded once to the target's minor units), the
// explicit inverse, and the run-time conversion of any_amount.
#pragma once

#include <cstdint>
#include <string_view>

#include <coinfold/money/amount.h>
#include <coinfold/money/currency.h>
#include <coinfold/money/product.h>
#include <coinfold/money/rate.h>

namespace coinfold::money {

// The price of one unit of From in To, with Scale places: 0.8937 EUR for a
// USD is exchange_rate<"USD", "EUR", 4>::literal("0.8937"). A rate of the
// wrong pair does not convert; the inverse is never implied.
template <currency_code From, currency_code To, int Scale>
class exchange_rate {
  static_assert(!(From == To), "an exchange rate between two currencies");

 public:
  static constexpr currency_code from = From;
  static constexpr currency_code to = To;
  static constexpr int scale = Scale;
  using rate_type = rate<Scale>;

  constexpr exchange_rate() noexcept = default;
  constexpr explicit exchange_rate(rate_type r) noexcept : rate_(r) {}
  [[nodiscard]] static consteval exchange_rate literal(std::string_view text) {
    return exchange_rate(rate_type::literal(text));
  }

  [[nodiscard]] constexpr rate_type value() const noexcept { return rate_; }
  [[nodiscard]] constexpr std::int64_t count() const noexcept { return rate_.count(); }

  [[nodiscard]] friend constexpr bool operator==(exchange_rate, exchange_rate) noexcept = default;

 private:
  rate_type rate_;
};

namespace detail {
template <class T>
inline constexpr bool is_exchange_rate = false;
template <currency_code F, currency_code T, int S>
inline constexpr bool is_exchange_rate<exchange_rate<F, T, S>> = true;
}  // namespace detail

// x of From times fx: the exact value in To, nothing rounded
// (1234.56 USD * 0.8937 is 1103.326272 EUR).
template <currency_operand X, currency_code F, currency_code T, int S>
requires(X::code == F && !detail::is_wide_decimal<typename X::value_type>)
    [[nodiscard]] constexpr auto
    operator*(X x, exchange_rate<F, T, S> fx) noexcept {
  return detail::tag<T>(x.value() * fx.value());
}

// x of From in To by fx: the exact product, rounded once by mode to To's
// minor units. A result beyond the word fails the overflow check at the
// caller's place.
template <currency_operand X, currency_code F, currency_code T, int S>
requires(X::code == F)
    [[nodiscard]] constexpr amount<T> convert(X x, exchange_rate<F, T, S> fx, rounding mode,
                                              source_place where = source_place::current()) {
  return amount<T>(multiply<typename amount<T>::value_type>(x.value(), fx.value(), mode, where));
}

// The rate of the other way, 1 / fx, to Scale places rounded by mode. A
// rate of 0 fails with constraint_error "file:line divide by zero", an
// inverse beyond the word the overflow check, at the caller's place.
template <int Scale, currency_code F, currency_code T, int S>
[[nodiscard]] constexpr exchange_rate<T, F, Scale> inverse(
    exchange_rate<F, T, S> fx, rounding mode, source_place where = source_place::current()) {
  using detail::wide;
  if (fx.count() == 0) detail::divide_by_zero(where);
  // 10^(Scale + S) is at most 10^36: the numerator fits the wide word.
  const wide n = detail::power_of_ten(Scale + S);
  const wide d = fx.count();
  const wide q = detail::round_quotient<wide, detail::wide_unsigned>(n / d, n % d, d, mode);
  if (q < rate<Scale>::first || q > rate<Scale>::last) detail::overflow_check_failed(where);
  return exchange_rate<T, F, Scale>(rate<Scale>::from_count(static_cast<std::int64_t>(q), where));
}

// An exchange rate whose currencies are known at run time: one unit of
// from() is count() * 10^-scale() of to().
class any_exchange_rate {
 public:
  template <currency_code F, currency_code T, int S>
  constexpr any_exchange_rate(exchange_rate<F, T, S> fx) noexcept
      : from_(currency::of<F>()), to_(currency::of<T>()), count_(fx.count()), scale_(S) {}
  // A scale outside 0 .. 18 fails the range check at the caller's place.
  static constexpr any_exchange_rate from_count(currency from, currency to, std::int64_t count,
                                                int scale,
                                                source_place where = source_place::current()) {
    if (scale < 0 || scale > rate_scale_last) detail::range_check_failed(where);
    return any_exchange_rate(from, to, count, scale);
  }

  [[nodiscard]] constexpr currency from() const noexcept { return from_; }
  [[nodiscard]] constexpr currency to() const noexcept { return to_; }
  [[nodiscard]] constexpr std::int64_t count() const noexcept { return count_; }
  [[nodiscard]] constexpr int scale() const noexcept { return scale_; }

 private:
  constexpr any_exchange_rate(currency f, currency t, std::int64_t count, int scale) noexcept
      : from_(f), to_(t), count_(count), scale_(scale) {}
  currency from_;
  currency to_;
  std::int64_t count_;
  int scale_;
};

// x by fx, whose from() must be x's currency (constraint_error "file:line
// discriminant check failed" otherwise): the exact product rounded once by
// mode to the minor units of fx.to(); beyond the word, the overflow check,
// at the caller's place.
any_amount convert(any_amount x, any_exchange_rate fx, rounding mode,
                   source_place where = source_place::current());

}  // namespace coinfold::money
