// std::numeric_limits for the decimal fixed-point types, unconstrained
// values and rates.
//
// They are exact decimal types, bounded and not modular: radix 10, digits
// the decimal digits of every count the range holds (dollars: 7, as every
// count of 0 .. 9_999_999 is one), min() and lowest() the least value of the
// range (as for an integer type), max() the greatest, epsilon() the step
// 10^-Scale (the value of count 1, or the default value where the range has
// no count 1), round_error() 0, no infinity, no NaN, no denormals.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include <coinfold/money/dollars.h>
#include <coinfold/money/rate.h>

namespace coinfold::money::detail {

// The decimal digits of every count of magnitude at most m.
constexpr int decimal_digits(std::uint64_t m) noexcept {
  int d = 0;
  std::uint64_t all_nines = 9;
  while (all_nines <= m) {
    ++d;
    if (all_nines > (~std::uint64_t{0} - 9) / 10) break;
    all_nines = all_nines * 10 + 9;
  }
  return d;
}

// The members every one of these types shares; T gives from_count.
template <class T, class Rep, Rep First, Rep Last>
struct decimal_limits {
  static constexpr bool is_specialized = true;
  static constexpr bool is_signed = First < 0;
  static constexpr bool is_integer = false;
  static constexpr bool is_exact = true;
  static constexpr bool has_infinity = false;
  static constexpr bool has_quiet_NaN = false;
  static constexpr bool has_signaling_NaN = false;
  static constexpr std::float_denorm_style has_denorm = std::denorm_absent;
  static constexpr bool has_denorm_loss = false;
  static constexpr std::float_round_style round_style = std::round_toward_zero;
  static constexpr bool is_iec559 = false;
  static constexpr bool is_bounded = true;
  static constexpr bool is_modulo = false;
  static constexpr int radix = 10;
  static constexpr int digits = decimal_digits(
      First < 0 ? std::min(magnitude(First), static_cast<std::uint64_t>(Last < 0 ? 0 : Last))
                : static_cast<std::uint64_t>(Last));
  static constexpr int digits10 = digits;
  static constexpr int max_digits10 = 0;
  static constexpr int min_exponent = 0;
  static constexpr int min_exponent10 = 0;
  static constexpr int max_exponent = 0;
  static constexpr int max_exponent10 = 0;
  static constexpr bool traps = false;
  static constexpr bool tinyness_before = false;

  static constexpr T min() noexcept { return T::from_count(First); }
  static constexpr T lowest() noexcept { return T::from_count(First); }
  static constexpr T max() noexcept { return T::from_count(Last); }
  static constexpr T epsilon() noexcept {
    return First <= 1 && 1 <= Last ? T::from_count(Rep{1}) : T{};
  }
  static constexpr T round_error() noexcept {
    return First <= 0 && 0 <= Last ? T::from_count(Rep{0}) : T{};
  }
  static constexpr T infinity() noexcept { return T{}; }
  static constexpr T quiet_NaN() noexcept { return T{}; }
  static constexpr T signaling_NaN() noexcept { return T{}; }
  static constexpr T denorm_min() noexcept { return T{}; }
};

}  // namespace coinfold::money::detail

template <coinfold::money::fixed_decimal_rep R, int S, R F, R L, int Fo, int A>
struct std::numeric_limits<coinfold::money::basic_fixed_decimal<R, S, F, L, Fo, A>>
    : public coinfold::money::detail::decimal_limits<
          coinfold::money::basic_fixed_decimal<R, S, F, L, Fo, A>, R, F, L> {};

// An unconstrained value spans its word.
template <coinfold::money::fixed_decimal_rep R, int S, std::uint64_t B>
struct std::numeric_limits<coinfold::money::unconstrained_decimal<R, S, B>>
    : public coinfold::money::detail::decimal_limits<coinfold::money::unconstrained_decimal<R, S>,
                                                     R, std::numeric_limits<R>::min(),
                                                     std::numeric_limits<R>::max()> {
  static_assert(B == coinfold::money::detail::word_bound<R>,
                "the limits are those of a value of the whole word");
};

template <int S>
struct std::numeric_limits<coinfold::money::rate<S>>
    : public coinfold::money::detail::decimal_limits<coinfold::money::rate<S>, std::int64_t,
                                                     coinfold::money::rate<S>::first,
                                                     coinfold::money::rate<S>::last> {};
