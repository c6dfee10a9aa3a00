// Decimal fixed-point values on standard streams of char.
//
// << writes to_chars' text ("3000.00", no leading blanks) as a number is
// written: the stream's width and fill, left, right (the default) or
// internal (the fill after the sign), and showpos for a "+" on a value that
// is not negative; the precision of the stream is not used, the type's Aft
// is.
//
// >> skips leading white space as the stream asks, takes the run of
// characters that an amount is made of (a sign first, then digits and
// points) and reads it with from_chars' strict rule. The character that
// ends the run stays in the stream ("12.50,USD" reads 12.50 and leaves
// ","). A run that is not an amount of the type (too many places, a
// second point, nothing at all, more than amount_run_last characters) or
// one outside its range sets failbit and leaves the value as it was.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <system_error>

#include <coinfold/money/chars.h>
#include <coinfold/money/dollars.h>
#include <coinfold/money/text_image.h>

namespace coinfold::money {

// The longest run >> reads.
inline constexpr std::size_t amount_run_last = 511;

namespace detail {

// Writes text[0 .. n) under the stream's width, fill and adjustment.
std::ostream& put_padded(std::ostream& os, const char* text, std::size_t n);

// Reads the run of an amount into text (amount_run_last + 1 characters);
// gives its length, or -1 with failbit set when there is none or it is too
// long.
std::ptrdiff_t get_amount_run(std::istream& is, char* text);

}  // namespace detail

template <class R, int S, R F, R L, int Fo, int A>
std::ostream& operator<<(std::ostream& os, basic_fixed_decimal<R, S, F, L, Fo, A> x) {
  using image = detail::type_image<R, S, 0, A, (F < 0)>;
  char text[1 + chars_room<basic_fixed_decimal<R, S, F, L, Fo, A>>];
  const auto u = image::magnitude(x.count());
  const bool minus = x.count() < 0;
  const std::size_t n = image::length(u, minus);
  const bool plus = !minus && (os.flags() & std::ios_base::showpos);
  text[0] = '+';
  image::write(u, minus, text + 1, n);
  return plus ? detail::put_padded(os, text, n + 1) : detail::put_padded(os, text + 1, n);
}

template <class R, int S, R F, R L, int Fo, int A>
std::istream& operator>>(std::istream& is, basic_fixed_decimal<R, S, F, L, Fo, A>& x) {
  char text[amount_run_last + 1];
  const std::ptrdiff_t n = detail::get_amount_run(is, text);
  if (n < 0) return is;
  if (from_chars(text, text + n, x).ec != std::errc{}) is.setstate(std::ios_base::failbit);
  return is;
}

}  // namespace coinfold::money
