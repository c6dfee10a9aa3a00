// Amounts with their currency in the type (amount<"USD">), their arithmetic,
// products and text, the text with the code ("USD 19.95") and its strict
// parse, and any_amount, an amount whose currency is known only at run time.
#pragma once

#include <algorithm>
#include <charconv>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <limits>
#include <ostream>
#include <ranges>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include <coinfold/money/allocate.h>
#include <coinfold/money/chars.h>
#include <coinfold/money/currency.h>
#include <coinfold/money/dollars.h>
#include <coinfold/money/limits.h>
#include <coinfold/money/ostream.h>
#include <coinfold/money/product.h>
#include <coinfold/money/rate.h>

namespace coinfold::money {

template <currency_code C>
class amount;
template <currency_code C, class V>
class currency_value;

namespace detail {

template <class T>
inline constexpr bool is_amount = false;
template <currency_code C>
inline constexpr bool is_amount<amount<C>> = true;
template <class T>
inline constexpr bool is_currency_value = false;
template <currency_code C, class V>
inline constexpr bool is_currency_value<currency_value<C, V>> = true;

// A signed 64-bit count of Scale places over the whole word but its least
// count, as cents64 is: what an amount of a currency holds.
template <int Scale>
using currency_base = fixed_decimal_64<Scale, -std::numeric_limits<std::int64_t>::max(),
                                       std::numeric_limits<std::int64_t>::max(), 18, Scale>;

}  // namespace detail

// A value that carries a currency: an amount of it, or what arithmetic on
// such amounts gives.
template <class T>
concept currency_operand = detail::is_amount<T> || detail::is_currency_value<T>;

// Two values of one currency. Values of two currencies never mix.
template <class A, class B>
concept same_currency = currency_operand<A> && currency_operand<B> &&(A::code == B::code);

namespace detail {

// The untagged sum, difference and product of the values of two operands.
template <class X, class Y>
constexpr auto add_values(X x, Y y, const source_place& where) {
  if constexpr (is_wide_decimal<X> || is_wide_decimal<Y>)
    return wide_arith::add(x, y, where);
  else
    return arith::add(x, y, where);
}
template <class X, class Y>
constexpr auto subtract_values(X x, Y y, const source_place& where) {
  if constexpr (is_wide_decimal<X> || is_wide_decimal<Y>)
    return wide_arith::subtract(x, y, where);
  else
    return arith::subtract(x, y, where);
}

template <currency_code C, class V>
constexpr currency_value<C, V> tag(V v) noexcept {
  return currency_value<C, V>(v);
}

// The operators of every value of a currency; the left operand carries the
// caller's place.
template <class Self>
class currency_arithmetic {
 public:
  template <class B>
  requires same_currency<Self, B>
  [[nodiscard]] friend constexpr auto operator+(at_caller<Self> a, B b) {
    return tag<Self::code>(add_values(a.value.value(), b.value(), a.where));
  }
  template <class B>
  requires same_currency<Self, B>
  [[nodiscard]] friend constexpr auto operator-(at_caller<Self> a, B b) {
    return tag<Self::code>(subtract_values(a.value.value(), b.value(), a.where));
  }
  [[nodiscard]] friend constexpr auto operator-(at_caller<Self> a) {
    if constexpr (is_wide_decimal<decltype(a.value.value())>)
      return tag<Self::code>(wide_arith::negate(a.value.value(), a.where));
    else
      return tag<Self::code>(arith::negate(a.value.value(), a.where));
  }
  template <fixed_multiplier N, class S = Self>
  requires(!is_wide_decimal<typename S::value_type>) [[nodiscard]] friend constexpr auto operator*(
      at_caller<Self> a, N n) {
    return tag<Self::code>(arith::multiply(a.value.value(), n, a.where));
  }
  template <fixed_multiplier N, class S = Self>
  requires(!is_wide_decimal<typename S::value_type>) [[nodiscard]] friend constexpr auto operator*(
      N n, at_caller<Self> a) {
    return tag<Self::code>(arith::multiply(a.value.value(), n, a.where));
  }
  // Times a rate: the exact product in the currency, nothing rounded.
  template <int R>
  [[nodiscard]] friend constexpr auto operator*(at_caller<Self> a, rate<R> r) {
    return tag<Self::code>(wide_arith::multiply(a.value.value(), r, a.where));
  }
  template <int R>
  [[nodiscard]] friend constexpr auto operator*(rate<R> r, at_caller<Self> a) {
    return tag<Self::code>(wide_arith::multiply(a.value.value(), r, a.where));
  }

  template <class B, class S = Self>
  requires(same_currency<S, B>&& S::scale == B::scale) [[nodiscard]] friend constexpr bool
  operator==(const Self& a, const B& b) noexcept {
    return static_cast<wide>(a.count()) == static_cast<wide>(b.count());
  }
  template <class B, class S = Self>
  requires(same_currency<S, B>&& S::scale == B::scale)
      [[nodiscard]] friend constexpr std::strong_ordering
      operator<=>(const Self& a, const B& b) noexcept {
    return static_cast<wide>(a.count()) <=> static_cast<wide>(b.count());
  }
};

// Any 64-bit value of a currency with its place, for += and -=.
template <currency_code C, int Scale>
struct currency_at {
  std::int64_t count;
  source_place where;
  template <currency_operand X>
  requires(X::code == C && X::scale == Scale &&
           std::is_same_v<typename X::rep,
                          std::int64_t>) constexpr currency_at(X x,
                                                               source_place w =
                                                                   source_place::current()) noexcept
      : count(x.count()), where(w) {}
};

}  // namespace detail

// What arithmetic on amounts of the currency C gives: the value V (an
// unconstrained value of the amounts' Scale, or the wide exact product by a
// rate) with the currency in its type. store, checked, += and -= take it
// back into amount<C>; rescale rounds a product.
template <currency_code C, class V>
class currency_value : public detail::currency_arithmetic<currency_value<C, V>> {
 public:
  static constexpr currency_code code = C;
  using rep = typename V::rep;
  using value_type = V;
  static constexpr int scale = V::scale;

  constexpr currency_value() noexcept = default;
  constexpr explicit currency_value(V v) noexcept : value_(v) {}
  // A value of the currency that V holds without loss.
  template <currency_operand X>
  requires(X::code == C && !std::is_same_v<X, currency_value> &&
           std::is_convertible_v<typename X::value_type, V>) constexpr currency_value(X x) noexcept
      : value_(x.value()) {}

  [[nodiscard]] constexpr V value() const noexcept { return value_; }
  [[nodiscard]] constexpr rep count() const noexcept { return value_.count(); }
  [[nodiscard]] static constexpr currency currency_of() noexcept { return currency::of<C>(); }

 private:
  V value_;
};

// An amount of the currency C: a signed 64-bit count of its minor units
// (amount<"JPY"> has none, amount<"USD"> two, amount<"KWD"> three) from
// the ISO 4217 table at compile time, over the whole word but its least
// count. An unknown code, or one without minor units, does not compile. It
// has what the money types have (checked stores, literals, arithmetic, text,
// hash, {fmt}); amounts of two currencies never mix.
template <currency_code C>
class amount : public detail::currency_arithmetic<amount<C>> {
 public:
  static constexpr currency_code code = C;
  static constexpr int scale = detail::minor_units_of(C);
  using value_type = detail::currency_base<scale>;
  using rep = std::int64_t;
  static constexpr rep first = value_type::first;
  static constexpr rep last = value_type::last;
  static constexpr int aft = scale;
  static constexpr std::uint64_t magnitude_bound = value_type::magnitude_bound;
  // What arithmetic on the type gives, at its widest.
  using unconstrained = currency_value<C, typename value_type::unconstrained>;

  constexpr amount() noexcept = default;
  constexpr explicit amount(value_type v) noexcept : value_(v) {}

  // "19.95": a literal as for the money types; one of another form, with
  // more places than the currency's minor units, or outside the range does
  // not compile.
  [[nodiscard]] static consteval amount literal(std::string_view text) {
    return amount(value_type::literal(text));
  }
  template <fixed_multiplier N>
  [[nodiscard]] static constexpr amount from_count(N count,
                                                   source_place where = source_place::current()) {
    return amount(value_type::from_count(count, where));
  }

  [[nodiscard]] constexpr value_type value() const noexcept { return value_; }
  [[nodiscard]] constexpr rep count() const noexcept { return value_.count(); }
  [[nodiscard]] static constexpr currency currency_of() noexcept { return currency::of<C>(); }

  // The range-checked store and the value from an unconstrained one, with
  // the check at the caller's place.
  constexpr void store(unconstrained x, source_place where = source_place::current()) {
    value_.store(x.value(), where);
  }
  [[nodiscard]] static constexpr amount checked(unconstrained x,
                                                source_place where = source_place::current()) {
    amount a;
    a.store(x, where);
    return a;
  }
  // The store of the sum or the difference, worked out in a wider word,
  // with the range check at the caller's place.
  constexpr amount& operator+=(detail::currency_at<C, scale> x) {
    return assign(static_cast<detail::wide>(count()) + x.count, x.where);
  }
  constexpr amount& operator-=(detail::currency_at<C, scale> x) {
    return assign(static_cast<detail::wide>(count()) - x.count, x.where);
  }

 private:
  constexpr amount& assign(detail::wide v, const source_place& where) {
    if (v < first || v > last) detail::range_check_failed(where);
    value_ = value_type::from_count(static_cast<rep>(v));
    return *this;
  }
  value_type value_ = value_type::from_count(0);
};

// A product of the currency in amount<C>, rounded once by mode; out of the
// word, the overflow check, at the caller's place.
template <class To, currency_code C, class V>
requires(detail::is_amount<To>&& To::code == C) [[nodiscard]] constexpr To
    rescale(currency_value<C, V> x, rounding mode, source_place where = source_place::current()) {
  return To(rescale<typename To::value_type>(x.value(), mode, where));
}
template <class To, currency_operand X, int R>
requires(detail::is_amount<To>&& To::code == X::code) [[nodiscard]] constexpr To
    multiply(X x, rate<R> r, rounding mode, source_place where = source_place::current()) {
  return To(multiply<typename To::value_type>(x.value(), r, mode, where));
}
// The quotient by a whole number, rounded as asked, in the currency.
template <currency_operand X, std::signed_integral N>
requires(!detail::is_wide_decimal<typename X::value_type>)
    [[nodiscard]] constexpr auto divide(X x, N divisor, rounding mode,
                                        source_place where = source_place::current()) {
  return detail::tag<X::code>(divide(x.value(), divisor, mode, where));
}
// The ratio of two values of one currency as a rate.
template <rate_type To, class A, class B>
requires(same_currency<A, B>&& A::scale == B::scale &&
         !detail::is_wide_decimal<typename A::value_type> &&
         !detail::is_wide_decimal<typename B::value_type>) [[nodiscard]] constexpr To
    ratio(A a, B b, rounding mode, source_place where = source_place::current()) {
  return ratio<To>(a.value(), b.value(), mode, where);
}

template <currency_code C, class V>
inline constexpr std::size_t chars_room<currency_value<C, V>> = chars_room<V>;

namespace detail {
template <currency_code C>
std::vector<amount<C>> in_currency(const std::vector<typename amount<C>::value_type>& parts) {
  std::vector<amount<C>> out;
  out.reserve(parts.size());
  for (const auto& p : parts) out.push_back(amount<C>(p));
  return out;
}
}  // namespace detail

// Allocation of an amount of a currency, by the rules of allocate.h: into n
// parts, or by ratios with the leftover units in order from the first or to
// the largest remainders.
template <currency_code C>
[[nodiscard]] std::vector<amount<C>> allocate(amount<C> total, std::int64_t n,
                                              source_place where = source_place::current()) {
  return detail::in_currency<C>(allocate(total.value(), n, where));
}
template <currency_code C, class Ratios>
requires(!std::is_integral_v<Ratios>)
    [[nodiscard]] std::vector<amount<C>> allocate(amount<C> total, const Ratios& ratios,
                                                  source_place where = source_place::current()) {
  return detail::in_currency<C>(allocate(total.value(), ratios, where));
}
template <currency_code C, class Ratios>
[[nodiscard]] std::vector<amount<C>> allocate(amount<C> total, const Ratios& ratios,
                                              largest_remainder_rule rule,
                                              source_place where = source_place::current()) {
  return detail::in_currency<C>(allocate(total.value(), ratios, rule, where));
}

// The sum of a range of amounts of one currency, in the wide word with one
// range check at the end, at the caller's place.
template <std::ranges::input_range Range>
requires detail::is_amount<std::ranges::range_value_t<Range>>
[[nodiscard]] constexpr auto sum(const Range& values,
                                 source_place where = source_place::current()) {
  using X = std::ranges::range_value_t<Range>;
  detail::wide total = 0;
  for (const X& x : values) total += x.count();
  if (total < X::first || total > X::last) detail::range_check_failed(where);
  return X::from_count(static_cast<std::int64_t>(total), where);
}

// The text of a value of a currency is the text of its value, "19.95", but
// for an amount of a currency without minor units, which has no point:
// "1500" yen. from_chars reads it back strictly, as for the money types.
template <currency_operand X>
std::to_chars_result to_chars(char* first, char* last, X x) noexcept {
  if constexpr (detail::is_amount<X> && X::scale == 0) {
    // The image of a Scale 0 value ends in ".0": laid out aside, so that a
    // buffer as long as the text without it is long enough.
    char image[chars_room<typename X::value_type>];
    const std::to_chars_result r = to_chars(image, image + sizeof image, x.value());
    const std::size_t n = static_cast<std::size_t>(r.ptr - image) - 2;
    if (static_cast<std::size_t>(last - first) < n) return {last, std::errc::value_too_large};
    std::copy_n(image, n, first);
    return {first + n, std::errc{}};
  } else {
    return to_chars(first, last, x.value());
  }
}
template <currency_code C>
std::from_chars_result from_chars(const char* first, const char* last, amount<C>& x) noexcept {
  typename amount<C>::value_type v;
  const std::from_chars_result r = from_chars(first, last, v);
  if (r.ec == std::errc{}) x = amount<C>(v);
  return r;
}
template <currency_operand X>
std::ostream& operator<<(std::ostream& os, X x) {
  return detail::put_value(os, x);
}
template <currency_code C>
std::istream& operator>>(std::istream& is, amount<C>& x) {
  typename amount<C>::value_type v;
  if (is >> v) x = amount<C>(v);
  return is;
}

// Where the code goes in the text with the code.
enum class code_place { before, after };

namespace detail {

// The code and the text of the value with one blank between them, written
// to [first, last).
std::to_chars_result put_with_code(char* first, char* last, std::string_view code,
                                   const char* image, std::size_t n, code_place place) noexcept;

}  // namespace detail

// "USD 19.95" (code_place::before) or "19.95 USD" (after).
template <currency_operand X>
std::to_chars_result to_chars(char* first, char* last, X x, code_place place) noexcept {
  char image[chars_room<typename X::value_type>];
  const auto r = to_chars(image, image + sizeof image, x);
  return detail::put_with_code(first, last, X::code.view(), image,
                               static_cast<std::size_t>(r.ptr - image), place);
}
template <currency_operand X>
std::string text_with_code(X x, code_place place = code_place::before) {
  char text[4 + chars_room<typename X::value_type>];
  const auto r = to_chars(text, text + sizeof text, x, place);
  return std::string(text, static_cast<std::size_t>(r.ptr - text));
}

// An amount whose currency is known only at run time (a file, a database
// row): a signed 64-bit count, a Scale and a currency. Two any_amounts add,
// subtract and compare only in one currency and one Scale: any other pair
// fails with constraint_error "<file>:<line> discriminant check failed" at
// the caller's place, never mixing. It goes into amount<C> only with C's
// currency and Scale, with the same failure otherwise.
class any_amount {
 public:
  // count * 10^-scale of cur; a scale outside 0 .. 18 fails the range check.
  static any_amount from_count(std::int64_t count, int scale, currency cur,
                               source_place where = source_place::current());
  template <currency_code C>
  constexpr any_amount(amount<C> x) noexcept
      : count_(x.count()), scale_(amount<C>::scale), currency_(currency::of<C>()) {}

  [[nodiscard]] constexpr std::int64_t count() const noexcept { return count_; }
  [[nodiscard]] constexpr int scale() const noexcept { return scale_; }
  [[nodiscard]] constexpr money::currency currency() const noexcept { return currency_; }

  // The amount of C, checked: the currency and the Scale must be C's.
  template <class To>
  requires detail::is_amount<To>
  [[nodiscard]] To to(source_place where = source_place::current()) const {
    check_same(currency::of<To::code>(), To::scale, where);
    return To::from_count(count_, where);
  }

  friend any_amount operator+(detail::at_caller<any_amount> a, any_amount b);
  friend any_amount operator-(detail::at_caller<any_amount> a, any_amount b);
  friend any_amount operator-(detail::at_caller<any_amount> a);
  // The same currency, Scale and count.
  friend constexpr bool operator==(any_amount a, any_amount b) noexcept {
    return a.currency_ == b.currency_ && a.scale_ == b.scale_ && a.count_ == b.count_;
  }
  void check_same(money::currency c, int scale, const source_place& where) const;

 private:
  constexpr any_amount(std::int64_t count, int scale, money::currency c) noexcept
      : count_(count), scale_(scale), currency_(c) {}
  std::int64_t count_;
  int scale_;
  money::currency currency_;
};

// The comparison of two amounts of one currency and Scale; any other pair
// fails as the arithmetic does.
std::strong_ordering compare(any_amount a, any_amount b,
                             source_place where = source_place::current());

// "EUR 12.50" or "12.50 EUR" for any_amount, as for amount<C>.
std::to_chars_result to_chars(char* first, char* last, any_amount x, code_place place) noexcept;
std::string text_with_code(any_amount x, code_place place = code_place::before);
std::ostream& operator<<(std::ostream& os, any_amount x);

// The strict parse of the text with the code: three capital letters, one
// blank and an amount in from_chars' strict form, or the amount, one blank
// and the code, with nothing else. For amount<C> the code must be C's; for
// any_amount, a code of the table, whose minor units are the amount's Scale.
// A text of another form fails with data_error "<file>:<line> invalid amount
// text at offset <k>", k the first character that cannot belong (the code's
// first letter for a code that does not match); an amount out of the range
// as parse_strict says it.
namespace detail {
// The parse itself: the code and the amount's count at the Scale the code
// gives, expected a code when one is given.
struct coded_count {
  std::int64_t count;
  const currency_entry* entry;
};
coded_count parse_coded(std::string_view text, const currency_entry* expected, site instance);
}  // namespace detail

template <class T>
requires detail::is_amount<T> T parse_with_code(std::string_view text,
                                                source_place where = source_place::current()) {
  const detail::coded_count c =
      detail::parse_coded(text, detail::find_currency(T::code.view()), site::from(where));
  return T::from_count(c.count);
}
template <class T>
requires std::is_same_v<T, any_amount> T
parse_with_code(std::string_view text, source_place where = source_place::current()) {
  const detail::coded_count c = detail::parse_coded(text, nullptr, site::from(where));
  return any_amount::from_count(c.count, c.entry->minor_units,
                                *currency::find(std::string_view(c.entry->code, 3)), where);
}

}  // namespace coinfold::money

template <coinfold::money::currency_code C>
struct std::numeric_limits<coinfold::money::amount<C>>
    : coinfold::money::detail::decimal_limits<coinfold::money::amount<C>, std::int64_t,
                                              coinfold::money::amount<C>::first,
                                              coinfold::money::amount<C>::last> {};

template <coinfold::money::currency_code C>
struct std::hash<coinfold::money::amount<C>> {
  [[nodiscard]] std::size_t operator()(coinfold::money::amount<C> x) const noexcept {
    return std::hash<std::int64_t>{}(x.count());
  }
};
