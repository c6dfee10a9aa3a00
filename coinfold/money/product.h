// Exact products of amounts and rates in a 128-bit word, their sums, and
// the one place where they are rounded (rescale, multiply); the ratio of two
// amounts as a rate; sums of ranges of amounts; the text of unconstrained
// values.
#pragma once

#include <charconv>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <ostream>
#include <ranges>
#include <system_error>
#include <type_traits>

#include <coinfold/money/chars.h>
#include <coinfold/money/dollars.h>
#include <coinfold/money/ostream.h>
#include <coinfold/money/rate.h>

namespace coinfold::money {

namespace detail {

// The least b with bound <= 2^b.
constexpr int bits_of(std::uint64_t bound) noexcept {
  int b = 0;
  while (b < 64 && (std::uint64_t{1} << b) < bound) ++b;
  return b;
}

// A wide count's magnitude is at most 2^Bits; up to wide_sure_bits no sum
// or difference of two such counts can leave the word (2^126 + 2^126 is
// 2^127, one past it), and word_bits is any count of the word.
inline constexpr int wide_sure_bits = 126;
inline constexpr int wide_word_bits = 127;

constexpr int wide_sum_bits(int a, int b) noexcept {
  const int m = (a > b ? a : b) + 1;
  return m <= wide_sure_bits ? m : wide_word_bits;
}

}  // namespace detail

template <int Scale, int Bits>
class wide_decimal;

namespace detail {

template <class T>
inline constexpr bool is_wide_decimal = false;
template <int S, int B>
inline constexpr bool is_wide_decimal<wide_decimal<S, B>> = true;

// The Bits of a value that arithmetic on wide values takes.
template <class T>
constexpr int operand_bits() noexcept {
  if constexpr (is_wide_decimal<T>)
    return T::magnitude_bits;
  else
    return bits_of(T::magnitude_bound);
}

struct wide_arith {
  template <int S, int B>
  static constexpr wide_decimal<S, B> make(wide count) noexcept {
    return wide_decimal<S, B>(count, 0);
  }

  template <class A, class B>
  static constexpr auto add(A a, B b, const source_place& where) {
    constexpr int bits = wide_sum_bits(operand_bits<A>(), operand_bits<B>());
    const wide x = a.count();
    const wide y = b.count();
    wide r;
    if constexpr (bits <= wide_sure_bits) {
      r = x + y;
    } else {
      if (__builtin_add_overflow(x, y, &r)) overflow_check_failed(where);
    }
    return make<A::scale, bits>(r);
  }

  template <class A, class B>
  static constexpr auto subtract(A a, B b, const source_place& where) {
    constexpr int bits = wide_sum_bits(operand_bits<A>(), operand_bits<B>());
    const wide x = a.count();
    const wide y = b.count();
    wide r;
    if constexpr (bits <= wide_sure_bits) {
      r = x - y;
    } else {
      if (__builtin_sub_overflow(x, y, &r)) overflow_check_failed(where);
    }
    return make<A::scale, bits>(r);
  }

  template <int S, int B>
  static constexpr auto negate(wide_decimal<S, B> a, const source_place& where) {
    if constexpr (B >= wide_word_bits) {
      if (a.count() == std::numeric_limits<wide>::min()) overflow_check_failed(where);
    }
    return make<S, B>(-a.count());
  }

  // x times a rate: exact, of the Scale of both; checked only where the
  // operands' bounds could leave the word.
  template <class X, int R>
  static constexpr auto multiply(X x, rate<R> r, const source_place& where) {
    constexpr int bits = operand_bits<X>() + 63;
    const wide c = x.count();
    if constexpr (bits <= wide_sure_bits) {
      return make<X::scale + R, bits>(c * r.count());
    } else {
      wide p;
      if (__builtin_mul_overflow(c, static_cast<wide>(r.count()), &p)) overflow_check_failed(where);
      return make<X::scale + R, wide_word_bits>(p);
    }
  }
};

}  // namespace detail

// A value a wide sum takes: a wide value, an amount, an unconstrained value.
template <class T>
concept wide_operand = detail::is_wide_decimal<T> || fixed_operand<T>;

// Two operands of one Scale, of which one at least is wide: they add,
// subtract and compare as wide values.
template <class A, class B>
concept wide_pair = wide_operand<A> && wide_operand<B> && A::scale == B::scale &&
                    (detail::is_wide_decimal<A> || detail::is_wide_decimal<B>);

// An unconstrained value with a 128-bit count of units of 10^-Scale: the
// exact product of an amount and a rate, of the Scale their Scales add up
// to, and sums of such products. Nothing is rounded until rescale names how.
//
// Bits is the magnitude the count is known to stay within, 2^Bits: a 64-bit
// amount times a rate is within 2^126, so that the product, and the sum or
// difference of two products, cannot overflow and are plain machine
// operations. A result that could leave the word has Bits 127 (any count of
// the word) and is checked: one that does not fit fails with
// constraint_error "<file>:<line> overflow check failed" at the caller's
// place, never wrapping. A value converts implicitly to a wider Bits, and an
// amount or unconstrained value of the same Scale to a wide value.
template <int Scale, int Bits = detail::wide_word_bits>
class wide_decimal {
  static_assert(Bits >= 0 && Bits <= detail::wide_word_bits, "a bound within the word");

 public:
  using rep = detail::wide;
  static constexpr int scale = Scale;
  static constexpr int magnitude_bits = Bits;

  constexpr wide_decimal() noexcept = default;

  template <int B>
  requires(B < Bits) constexpr wide_decimal(wide_decimal<Scale, B> x) noexcept
      : count_(x.count()) {}

  template <fixed_operand X>
  requires(X::scale == Scale &&
           detail::bits_of(X::magnitude_bound) <= Bits) constexpr wide_decimal(X x) noexcept
      : count_(x.count()) {}

  // The value of a count of units: any count of the word.
  [[nodiscard]] static constexpr wide_decimal from_count(rep count) noexcept
      requires(Bits == detail::wide_word_bits) {
    return wide_decimal(count, 0);
  }

  [[nodiscard]] constexpr rep count() const noexcept { return count_; }

  // Sums and differences with a wide value or an amount of the same Scale,
  // the negation, and the product by a rate. The wide operand carries the
  // caller's place.
  template <class Y>
  requires wide_pair<wide_decimal, Y>
  [[nodiscard]] friend constexpr auto operator+(detail::at_caller<wide_decimal> a, Y b) {
    return detail::wide_arith::add(a.value, b, a.where);
  }
  template <class Y>
  requires wide_pair<wide_decimal, Y>
  [[nodiscard]] friend constexpr auto operator-(detail::at_caller<wide_decimal> a, Y b) {
    return detail::wide_arith::subtract(a.value, b, a.where);
  }
  template <fixed_operand X>
  requires(X::scale == Scale) [[nodiscard]] friend constexpr auto operator+(
      X a, detail::at_caller<wide_decimal> b) {
    return detail::wide_arith::add(a, b.value, b.where);
  }
  template <fixed_operand X>
  requires(X::scale == Scale) [[nodiscard]] friend constexpr auto operator-(
      X a, detail::at_caller<wide_decimal> b) {
    return detail::wide_arith::subtract(a, b.value, b.where);
  }
  [[nodiscard]] friend constexpr auto operator-(detail::at_caller<wide_decimal> a) {
    return detail::wide_arith::negate(a.value, a.where);
  }
  template <int R>
  [[nodiscard]] friend constexpr auto operator*(detail::at_caller<wide_decimal> a, rate<R> r) {
    return detail::wide_arith::multiply(a.value, r, a.where);
  }
  template <int R>
  [[nodiscard]] friend constexpr auto operator*(rate<R> r, detail::at_caller<wide_decimal> a) {
    return detail::wide_arith::multiply(a.value, r, a.where);
  }

 private:
  friend struct detail::wide_arith;
  constexpr wide_decimal(rep count, int) noexcept : count_(count) {}
  rep count_ = 0;
};

// An amount or an unconstrained value times a rate, in either order: the
// exact product, of the sum of both Scales, within 2^126, with no check.
template <fixed_operand X, int R>
[[nodiscard]] constexpr auto operator*(X x, rate<R> r) noexcept {
  static_assert(detail::operand_bits<X>() + 63 <= detail::wide_sure_bits);
  return detail::wide_arith::multiply(x, r, source_place{});
}
template <fixed_operand X, int R>
[[nodiscard]] constexpr auto operator*(rate<R> r, X x) noexcept {
  static_assert(detail::operand_bits<X>() + 63 <= detail::wide_sure_bits);
  return detail::wide_arith::multiply(x, r, source_place{});
}

template <class A, class B>
requires wide_pair<A, B>
[[nodiscard]] constexpr bool operator==(const A& a, const B& b) noexcept {
  return static_cast<detail::wide>(a.count()) == static_cast<detail::wide>(b.count());
}
template <class A, class B>
requires wide_pair<A, B>
[[nodiscard]] constexpr std::strong_ordering operator<=>(const A& a, const B& b) noexcept {
  return static_cast<detail::wide>(a.count()) <=> static_cast<detail::wide>(b.count());
}

namespace detail {

// count / 10^k rounded by mode, for any k >= 0.
constexpr wide divide_by_power(wide count, int k, rounding mode) noexcept {
  // 10^38 is the largest power of ten in the word.
  constexpr int most = 38;
  if (k == 0 || count == 0) return count;
  if (k > most) {
    // |count| < 2^127 < 10^39 / 2: the quotient is 0, the remainder below
    // half a unit.
    switch (mode) {
      case rounding::floor:
        return count < 0 ? -1 : 0;
      case rounding::ceil:
        return count > 0 ? 1 : 0;
      default:
        return 0;
    }
  }
  // The common case: a count that a 64-bit word holds divides there.
  if (k <= 18 && count >= std::numeric_limits<std::int64_t>::min() &&
      count <= std::numeric_limits<std::int64_t>::max()) {
    const auto c = static_cast<std::int64_t>(count);
    const auto p = static_cast<std::int64_t>(power_of_ten(k));
    return round_quotient<std::int64_t, std::uint64_t>(c / p, c % p, p, mode);
  }
  const wide p = power_of_ten(k);
  return round_quotient<wide, wide_unsigned>(count / p, count % p, p, mode);
}

// A wide count of units of 10^-from as a count of To, rounded by mode and
// range-checked at where.
template <class To>
constexpr To rescale_wide(wide c, int from, rounding mode, const source_place& where) {
  using R = typename To::rep;
  const int shift = To::scale - from;
  wide v = c;
  if (shift > 0) {
    if (c != 0 && (shift > 38 || __builtin_mul_overflow(c, power_of_ten(shift), &v)))
      overflow_check_failed(where);
  } else {
    v = divide_by_power(c, -shift, mode);
  }
  if constexpr (is_wide_decimal<To>) {
    return To::from_count(v);
  } else {
    if (v < std::numeric_limits<R>::min() || v > std::numeric_limits<R>::max())
      overflow_check_failed(where);
    if constexpr (is_fixed_decimal<To>) {
      if (v < To::first || v > To::last) range_check_failed(where);
      return To::from_count(static_cast<R>(v), where);
    } else if constexpr (is_rate<To>) {
      if (v < To::first || v > To::last) overflow_check_failed(where);
      return To::from_count(static_cast<R>(v), where);
    } else {
      return To::from_count(static_cast<R>(v), where);
    }
  }
}

template <class T>
concept rescale_target = is_fixed_decimal<T> || is_rate<T> ||
                         (is_unconstrained_decimal<T>&& T::magnitude_bound ==
                          word_bound<typename T::rep>) ||
                         (is_wide_decimal<T> && T::magnitude_bits == wide_word_bits);

}  // namespace detail

// A wide value in the type To (a fixed-point type, an unconstrained value
// of the widest bound, or a wide one): exact when To's Scale is the finer,
// else rounded once by mode. A value beyond To's word fails the overflow
// check, one beyond To's range the range check, at the caller's place.
template <class To, int S, int B>
requires detail::rescale_target<To>
[[nodiscard]] constexpr To rescale(wide_decimal<S, B> x, rounding mode,
                                   source_place where = source_place::current()) {
  return detail::rescale_wide<To>(x.count(), S, mode, where);
}

// amount times r in the type To, rounded once: rescale<To>(amount * r, mode).
template <class To, wide_operand X, int R>
requires detail::rescale_target<To>
[[nodiscard]] constexpr To multiply(X amount, rate<R> r, rounding mode,
                                    source_place where = source_place::current()) {
  return detail::rescale_wide<To>(detail::wide_arith::multiply(amount, r, where).count(),
                                  X::scale + R, mode, where);
}

// The ratio a / b of two values of one kind as the rate To, rounded by mode
// (a margin, a share, the part of a total). A b of 0 fails with
// constraint_error "file:line divide by zero", a ratio beyond the rate's
// word the overflow check, at the caller's place.
template <rate_type To, class A, class B>
requires same_fixed_base<A, B>
[[nodiscard]] constexpr To ratio(A a, B b, rounding mode,
                                 source_place where = source_place::current()) {
  using detail::wide;
  if (b.count() == 0) detail::divide_by_zero(where);
  // |a| * 10^18 < 2^63 * 2^60: the numerator fits the wide word.
  const wide n = static_cast<wide>(a.count()) * detail::power_of_ten(To::scale);
  const wide d = b.count();
  const wide q = detail::round_quotient<wide, detail::wide_unsigned>(n / d, n % d, d, mode);
  if (q < To::first || q > To::last) detail::overflow_check_failed(where);
  return To::from_count(static_cast<typename To::rep>(q), where);
}

// The sum of a range of values of one type, worked out in the wide word with
// one check at the end, at the caller's place: for a fixed-point type the
// range check (a value of the type), for an unconstrained value the overflow
// check of its word (one of the widest bound).
template <std::ranges::input_range Range>
requires fixed_operand<std::ranges::range_value_t<Range>>
[[nodiscard]] constexpr auto sum(const Range& values,
                                 source_place where = source_place::current()) {
  using X = std::ranges::range_value_t<Range>;
  using R = typename X::rep;
  // Fewer than 2^63 values of at most 2^63 each: the sum fits the word.
  detail::wide total = 0;
  for (const X& x : values) total += x.count();
  if constexpr (detail::is_fixed_decimal<X>) {
    if (total < X::first || total > X::last) detail::range_check_failed(where);
    return X::from_count(static_cast<R>(total), where);
  } else {
    if (total < std::numeric_limits<R>::min() || total > std::numeric_limits<R>::max())
      detail::overflow_check_failed(where);
    return unconstrained_decimal<R, X::scale>::from_count(static_cast<R>(total), where);
  }
}

namespace detail {

// The image of count * 10^-scale in the plain form (exp 0) or the exponent
// form, with aft places (0 gives one), no leading blanks, rounded half away
// from zero where aft is below the scale: the image write_image gives for a
// 64-bit count, for a wide one. s has room for wide_image_room(scale, aft,
// exp) characters; gives the length.
int write_wide_image(wide count, int scale, int aft, int exp, char* s) noexcept;

constexpr std::size_t wide_image_room(int scale, int aft, int exp) noexcept {
  return image_room(39, scale, 0, aft, exp);
}

// What the text of a value lays out: its count, Scale, and places.
template <class T>
constexpr int text_places() noexcept {
  if constexpr (requires { T::aft; })
    return T::aft;
  else
    return T::scale > 0 ? T::scale : 0;
}

}  // namespace detail

// The most characters to_chars writes for a wide value of Scale S or an
// unconstrained value.
template <int S, int B>
inline constexpr std::size_t chars_room<wide_decimal<S, B>> = detail::wide_image_room(S,
                                                                                      S > 0 ? S : 0,
                                                                                      0);
template <class R, int S, std::uint64_t B>
inline constexpr std::size_t chars_room<unconstrained_decimal<R, S, B>> =
    detail::image_room(detail::count_digits<R>, S, 0, S > 0 ? S : 0, 0);

// The text of an unconstrained value and of a wide one: as an amount's,
// every place of the Scale, no blanks ("2.7272875" for 8.875 % of 30.73).
template <int S, int B>
std::to_chars_result to_chars(char* first, char* last, wide_decimal<S, B> x) noexcept {
  char image[chars_room<wide_decimal<S, B>>];
  const int n = detail::write_wide_image(x.count(), S, S > 0 ? S : 0, 0, image);
  if (last - first < n) return {last, std::errc::value_too_large};
  for (int i = 0; i < n; ++i) first[i] = image[i];
  return {first + n, std::errc{}};
}
template <class R, int S, std::uint64_t B>
std::to_chars_result to_chars(char* first, char* last, unconstrained_decimal<R, S, B> x) noexcept {
  char image[chars_room<unconstrained_decimal<R, S, B>>];
  const int n = detail::write_image(x.count(), S, 0, S > 0 ? S : 0, 0, image);
  if (last - first < n) return {last, std::errc::value_too_large};
  for (int i = 0; i < n; ++i) first[i] = image[i];
  return {first + n, std::errc{}};
}

namespace detail {
template <class T>
std::ostream& put_value(std::ostream& os, T x) {
  char text[1 + chars_room<T>];
  char* p = text;
  if (x.count() >= 0 && (os.flags() & std::ios_base::showpos)) *p++ = '+';
  p = to_chars(p, text + sizeof text, x).ptr;
  return put_padded(os, text, static_cast<std::size_t>(p - text));
}
}  // namespace detail

// On streams as an amount: the stream's width, fill, adjustment and showpos.
template <int S, int B>
std::ostream& operator<<(std::ostream& os, wide_decimal<S, B> x) {
  return detail::put_value(os, x);
}
template <class R, int S, std::uint64_t B>
std::ostream& operator<<(std::ostream& os, unconstrained_decimal<R, S, B> x) {
  return detail::put_value(os, x);
}

}  // namespace coinfold::money

template <int S, int B>
struct std::hash<coinfold::money::wide_decimal<S, B>> {
  [[nodiscard]] std::size_t operator()(coinfold::money::wide_decimal<S, B> x) const noexcept {
    const auto u = static_cast<coinfold::money::detail::wide_unsigned>(x.count());
    return std::hash<std::uint64_t>{}(static_cast<std::uint64_t>(u) ^
                                      static_cast<std::uint64_t>(u >> 64) * 0x9E3779B97F4A7C15u);
  }
};
