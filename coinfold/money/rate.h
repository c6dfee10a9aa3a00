// Rates: dimensionless signed decimals of up to 18 places (a tax rate, a
// discount, an exchange rate), apart from the money types so that a rate
// never adds to an amount, and their text.
#pragma once

#include <charconv>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <limits>
#include <ostream>
#include <string_view>
#include <system_error>

#include <coinfold/money/chars.h>
#include <coinfold/money/dollars.h>
#include <coinfold/money/ostream.h>

namespace coinfold::money {

// The most places a rate has.
inline constexpr int rate_scale_last = 18;

// A rate of Scale places: a count of 10^-Scale in a signed 64-bit word,
// -(2^63 - 1) .. 2^63 - 1 (symmetric, as for cents64, so that negation
// never fails). A rate multiplies an amount (product.h) and divides nothing;
// rates of one Scale add, subtract and compare among themselves, and
// nothing else mixes with them.
template <int Scale>
class rate {
  static_assert(Scale >= 0 && Scale <= rate_scale_last, "a rate has 0 .. 18 places");

 public:
  using rep = std::int64_t;
  static constexpr int scale = Scale;
  static constexpr rep last = std::numeric_limits<rep>::max();
  static constexpr rep first = -last;
  static constexpr std::uint64_t magnitude_bound = static_cast<std::uint64_t>(last);

  constexpr rate() noexcept = default;

  // A rate written as a decimal, "0.08875": an optional sign, digits, and
  // at most Scale places. A text of another form, with more places, or
  // outside the word does not compile.
  [[nodiscard]] static consteval rate literal(std::string_view text) {
    return rate(detail::arith::literal_count<rep>(text, Scale, first, last));
  }
  // The same rate written as a percentage: percent("8.875") is
  // literal("0.08875"); it may have at most Scale - 2 places.
  [[nodiscard]] static consteval rate percent(std::string_view text) {
    return rate(detail::arith::literal_count<rep>(text, Scale - 2, first, last));
  }

  // The rate of a count of 10^-Scale; a count outside the range fails the
  // range check at the caller's place.
  template <fixed_multiplier N>
  [[nodiscard]] static constexpr rate from_count(N count,
                                                 source_place where = source_place::current()) {
    if (std::cmp_less(count, first) || std::cmp_greater(count, last))
      detail::range_check_failed(where);
    return rate(static_cast<rep>(count));
  }

  [[nodiscard]] constexpr rep count() const noexcept { return count_; }

  // Sums and differences of rates of one Scale, checked: one outside the
  // range fails the overflow check at the caller's place.
  [[nodiscard]] friend constexpr rate operator+(detail::at_caller<rate> a, rate b) {
    return checked_sum(static_cast<detail::wide>(a.value.count_) + b.count_, a.where);
  }
  [[nodiscard]] friend constexpr rate operator-(detail::at_caller<rate> a, rate b) {
    return checked_sum(static_cast<detail::wide>(a.value.count_) - b.count_, a.where);
  }
  [[nodiscard]] friend constexpr rate operator-(rate a) noexcept { return rate(-a.count_); }

  [[nodiscard]] friend constexpr bool operator==(rate a, rate b) noexcept = default;
  [[nodiscard]] friend constexpr std::strong_ordering operator<=>(rate a, rate b) noexcept {
    return a.count_ <=> b.count_;
  }

 private:
  constexpr explicit rate(rep count) noexcept : count_(count) {}
  static constexpr rate checked_sum(detail::wide v, const source_place& where) {
    if (v < first || v > last) detail::overflow_check_failed(where);
    return rate(static_cast<rep>(v));
  }
  rep count_ = 0;
};

namespace detail {
template <class T>
inline constexpr bool is_rate = false;
template <int S>
inline constexpr bool is_rate<rate<S>> = true;
}  // namespace detail

template <class T>
concept rate_type = detail::is_rate<T>;

// The text of a rate: its Scale places, no blanks, as to_chars writes an
// amount ("0.08875"; a rate of no places "5.0"). from_chars reads the strict
// form back, as for an amount: at most Scale places, the range of the word.
template <int S>
inline constexpr std::size_t chars_room<rate<S>> =
    detail::image_room(detail::count_digits<std::int64_t>, S, 0, S, 0);

template <int S>
std::to_chars_result to_chars(char* first, char* last, rate<S> r) noexcept {
  char image[chars_room<rate<S>>];
  const int n = detail::write_image(r.count(), S, 0, S, 0, image);
  if (last - first < n) return {last, std::errc::value_too_large};
  for (int i = 0; i < n; ++i) first[i] = image[i];
  return {first + n, std::errc{}};
}

template <int S>
std::from_chars_result from_chars(const char* first, const char* last, rate<S>& r) noexcept {
  std::int64_t count = 0;
  const std::from_chars_result result =
      detail::strict_count(first, last, S, rate<S>::first, rate<S>::last, count);
  if (result.ec == std::errc{}) r = rate<S>::from_count(count);
  return result;
}

// A rate written as a percentage, "8.875" for rate<5>'s 0.08875: the strict
// form of from_chars with at most S - 2 places.
template <int S>
requires(S >= 2) std::from_chars_result
    from_chars_percent(const char* first, const char* last, rate<S>& r)
noexcept {
  std::int64_t count = 0;
  const std::from_chars_result result =
      detail::strict_count(first, last, S - 2, rate<S>::first, rate<S>::last, count);
  if (result.ec == std::errc{}) r = rate<S>::from_count(count);
  return result;
}

template <int S>
std::ostream& operator<<(std::ostream& os, rate<S> r) {
  char text[1 + chars_room<rate<S>>];
  char* p = text;
  if (r.count() >= 0 && (os.flags() & std::ios_base::showpos)) *p++ = '+';
  p = to_chars(p, text + sizeof text, r).ptr;
  return detail::put_padded(os, text, static_cast<std::size_t>(p - text));
}

template <int S>
std::istream& operator>>(std::istream& is, rate<S>& r) {
  char text[amount_run_last + 1];
  const std::ptrdiff_t n = detail::get_amount_run(is, text);
  if (n < 0) return is;
  if (from_chars(text, text + n, r).ec != std::errc{}) is.setstate(std::ios_base::failbit);
  return is;
}

}  // namespace coinfold::money

// Rates hash as their counts.
template <int S>
struct std::hash<coinfold::money::rate<S>> {
  [[nodiscard]] std::size_t operator()(coinfold::money::rate<S> r) const noexcept {
    return std::hash<std::int64_t>{}(r.count());
  }
};
