// Text of decimal fixed-point values into a caller's buffer and back, in the
// manner of std::to_chars and std::from_chars, and the strict parse that
// raises.
//
// to_chars writes the type's own layout (its Aft places, no exponent)
// without the leading blanks of Fore: "3000.00", "-0.05", "0.00". A C++
// caller puts a number where it wants it; to_string keeps the Fore layout.
//
// from_chars is strict: the whole of [first, last) must be one amount,
//
//   amount ::= ["+" | "-"] digit {digit} ["." digit {digit}]
//
// with at most Scale digits after the point (for a type whose step is 1 or
// more, one place, which is 0, as to_chars writes it, and zeros in the
// integer places below the step). There is no exponent, base, underscore or
// blank, and a place the type cannot hold is refused, never rounded. On
// failure the value is left as it was and ptr is
//   std::errc::invalid_argument      at the first character that cannot
//                                    belong (the first place too many, or
//                                    last when the text stops too early);
//   std::errc::result_out_of_range   at last: the text is an amount outside
//                                    the type's range.
// A minus sign before zero is zero. Neither function allocates or throws.
// What to_chars writes, from_chars reads back to the same value, for every
// type whose Aft is its Scale (or 1 for a step of 1 or more), as the Aft of
// a type is meant to be: dollars has Aft 2 and Scale 2.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <system_error>

#include <coinfold/money/dollars.h>
#include <coinfold/money/text_image.h>

namespace coinfold::money {

namespace detail {

// The most characters any image of a count of Rep at scale takes with the
// widths given: a sign, every digit of the largest count with the zeros of
// a negative scale, the point, A places, and in the exponent form "E", its
// sign and an exponent of at least exp characters (an int has at most 10
// digits).
constexpr std::size_t image_room(int digits, int scale, int fore, int aft, int exp) noexcept {
  const auto width = [](int n) { return static_cast<std::size_t>(n > 0 ? n : 0); };
  const std::size_t integer = width(digits) + width(-scale);
  const std::size_t before = 1 + (width(fore) > integer ? width(fore) : integer);
  const std::size_t places = aft > 1 ? width(aft) : 1;
  const std::size_t exponent = exp > 0 ? 2 + (exp > 10 ? width(exp) : 10) : 0;
  return before + 1 + places + exponent;
}

// The digits of the largest magnitude of a Rep.
template <class Rep>
inline constexpr int count_digits = sizeof(Rep) == 4 ? 10 : 19;

// Writes the image of count * 10^-scale laid out by fore, aft and exp at s,
// which has room for image_room characters, and gives its length.
int write_image(std::int32_t count, int scale, int fore, int aft, int exp, char* s) noexcept;
int write_image(std::int64_t count, int scale, int fore, int aft, int exp, char* s) noexcept;

// The strict scan of [first, last) for a type of the scale and range
// given; the count is stored only on success.
std::from_chars_result strict_count(const char* first, const char* last, int scale,
                                    std::int64_t low, std::int64_t high,
                                    std::int64_t& count) noexcept;

// data_error for a text that strict_count refused, naming the caller.
[[noreturn]] void strict_parse_failed(std::string_view text, std::from_chars_result r,
                                      site instance);

}  // namespace detail

// The most characters to_chars writes for a value of T.
template <class T>
inline constexpr std::size_t chars_room = detail::image_room(detail::count_digits<typename T::rep>,
                                                             T::scale, 0, T::aft, 0);

// The image is measured from the count's digits and written in place, or
// not at all when it does not fit.
template <class R, int S, R F, R L, int Fo, int A>
std::to_chars_result to_chars(char* first, char* last,
                              basic_fixed_decimal<R, S, F, L, Fo, A> x) noexcept {
  using image = detail::type_image<R, S, 0, A, (F < 0)>;
  const auto u = image::magnitude(x.count());
  const bool minus = x.count() < 0;
  const std::size_t n = image::length(u, minus);
  if (static_cast<std::size_t>(last - first) < n) return {last, std::errc::value_too_large};
  image::write(u, minus, first, n);
  return {first + n, std::errc{}};
}

template <class R, int S, R F, R L, int Fo, int A>
std::from_chars_result from_chars(const char* first, const char* last,
                                  basic_fixed_decimal<R, S, F, L, Fo, A>& x) noexcept {
  std::int64_t count = 0;
  const std::from_chars_result r = detail::strict_count(first, last, S, F, L, count);
  if (r.ec == std::errc{})
    x = basic_fixed_decimal<R, S, F, L, Fo, A>::from_count(static_cast<R>(count));
  return r;
}

// The value of a whole text under from_chars' strict rule, for a caller
// that wants a failure rather than an error code:
//   data_error "<file>:<line> invalid amount text at offset <k>"
//       the text is not an amount of the type (k counts from 0);
//   data_error "a-tideio:90 instantiated at <file>:<line>"
//       it is one outside the type's range, as parse says it.
// The place named is the caller's, or the site given.
template <class T>
T parse_strict(std::string_view text, site instance) {
  T x;
  const std::from_chars_result r = from_chars(text.data(), text.data() + text.size(), x);
  if (r.ec != std::errc{}) detail::strict_parse_failed(text, r, instance);
  return x;
}
template <class T>
T parse_strict(std::string_view text, source_place where = source_place::current()) {
  return parse_strict<T>(text, site::from(where));
}

}  // namespace coinfold::money
