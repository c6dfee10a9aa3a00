// The reading of plain decimal numerals in integers, shared by the scanners and field input.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include <coinfold/conversions/powers_of_ten.h>
#include <coinfold/runtime/internal/float_control.h>

namespace coinfold::decimal::plain {

// The largest whole number that each of 10^0 .. 10^18 can multiply without
// passing 2^60, the bound of the integer path.
constexpr int max_scale = 18;
constexpr auto factor_bound = [] {
  struct table {
    std::uint64_t v[max_scale + 1];
  } t{};
  for (int i = 0; i <= max_scale; ++i) t.v[i] = (std::uint64_t{1} << 60) / powers_of_ten[i];
  return t;
}();

// Eight characters taken as one 64-bit word, the first in the low byte,
// whatever the byte order.
constexpr std::uint64_t each_byte = 0x0101010101010101;

[[gnu::always_inline]] inline std::uint32_t load_four(const char* at) {
  std::uint32_t w;
  std::memcpy(&w, at, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
  return w;
}

// The characters at .. at + min(left, 8) - 1, left >= 4, the rest zero
// bytes: two four-byte loads that overlap when fewer than eight are left.
[[gnu::always_inline]] inline std::uint64_t load_up_to_eight(const char* at, int left) {
  const int m = left < 8 ? left : 8;
  return load_four(at) | std::uint64_t{load_four(at + m - 4)} << (8 * (m - 4));
}

// The top bit of each byte of v that is no decimal digit. No carry crosses a
// byte: each sum is of seven-bit values.
[[gnu::always_inline]] inline std::uint64_t non_digits(std::uint64_t v) {
  const std::uint64_t low = v & (0x7F * each_byte);
  return (v | (low + 0x46 * each_byte) | ~(low + 0x50 * each_byte)) & (0x80 * each_byte);
}

// The number that the digit values in the low count bytes of d spell, the
// first one the most significant; count is 1 .. 8. The digits move to the
// top (zeros before them), then pairs, fours and eights combine, each sum
// fitting its lane.
[[gnu::always_inline]] inline std::uint64_t digits_value(std::uint64_t d, int count) {
  d <<= 8 * (8 - count);
  d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FF;
  d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFF;
  return (d * 10000 + (d >> 32)) & 0xFFFFFFFF;
}

// What read_plain_numeral made of the characters it was given.
//   read: a plain numeral ends at end, before the last character, and what
//     stands there continues no literal: the scanners and the field loaders
//     stop there too.
//   at_end: the numeral runs up to last; its value and end hold when the
//     text ends there (a string does, a stream's buffer may not).
//   refused: no plain numeral, a magnitude past the bound, a scale outside
//     0 .. max_scale, or a numeral that the general steps must decide (an
//     underscore, base or exponent follows it).
enum class numeral_outcome : std::uint8_t { read, at_end, refused };

// Sixteen bytes, so that it comes back in two registers. The numeral ends
// length characters after first. For a numeral read (read or at_end), its
// shape as well, for a caller that holds a stricter form: point, whether it
// has a point; whole, whether a digit stands before the point (or the end);
// places, the digits after the point, trailing zeros among them, 255 for
// 255 or more.
struct plain_numeral {
  std::int64_t value;
  std::uint32_t length;
  numeral_outcome outcome;
  std::uint8_t places;
  bool point;
  bool whole;
};

// places for a count of digits after the point.
[[gnu::always_inline]] inline std::uint8_t places_read(std::int64_t count) {
  return static_cast<std::uint8_t>(count < 255 ? count : 255);
}

// The character loop of read_plain_numeral, for what the word at a time
// leaves: any length, places that end in zeros beyond scale.
plain_numeral read_plain_numeral_loop(const char* first, const char* last,
                                      std::int32_t scale) noexcept;

// The one reader of plain decimal numerals: [sign] digits [point [digits]]
// or [sign] point digits, with no more places than scale but for zeros that
// end them, in the characters [first, last) (no blank is skipped, nothing
// outside them is read). value is the numeral times 10^scale, computed in
// integers; it is given only for magnitudes of at most 2^60, for which the
// truncation of the extended steps' result is the same number, and for
// numerals shorter than 2^32 characters.
//
// The common money text, a sign, at most eight characters and four or more
// of them before last, is read as one word (and the character after it) without a loop or a branch
// on its length; everything else goes to the loop. The caller of a scanner resets the control word
// afterwards (reset_control).
[[gnu::always_inline]] inline plain_numeral read_plain_numeral(const char* first, const char* last,
                                                               std::int32_t scale) noexcept {
  if (scale < 0 || scale > max_scale) return {0, 0, numeral_outcome::refused, 0, false, false};
  const char* i = first;
  const bool minus = i != last && *i == '-';
  if (i != last && (minus || *i == '+')) ++i;
  const auto left = static_cast<int>(last - i < 9 ? last - i : 9);
  if (left < 4) return read_plain_numeral_loop(first, last, scale);
  const std::uint64_t v = load_up_to_eight(i, left);
  const std::uint64_t stops = non_digits(v);
  if (stops == 0) return read_plain_numeral_loop(first, last, scale);
  const int whole = std::countr_zero(stops) / 8;
  if (whole == 0) return read_plain_numeral_loop(first, last, scale);
  int places = 0;
  int end = whole;  // the character after the numeral
  std::uint64_t digits = v;
  if (static_cast<char>(v >> (8 * whole)) == '.') {
    // The next stop, found beside the first: the stops but the lowest, moved
    // down one byte over a stop in the top bit. With none in the word the
    // places run to its end (8), the numeral's end when nothing follows it.
    const std::uint64_t rest = stops & (stops - 1);
    end = std::countr_zero((rest >> 8) | std::uint64_t{1} << 63) / 8 + 1;
    // Places up to the end of the word: the character after it decides,
    // when there is one, whether they end there.
    if (end == 8 && left > 8 && static_cast<unsigned char>(i[8] - '0') <= 9)
      return read_plain_numeral_loop(first, last, scale);
    places = end - whole - 1;
    if (places > scale) return read_plain_numeral_loop(first, last, scale);
    const std::uint64_t below = (std::uint64_t{1} << (8 * whole)) - 1;
    digits = (v & below) | ((v >> 8) & ~below);
  }
  // The character after the numeral: past the word it is i[8], or a zero
  // byte when the characters end with the word.
  const char c = end < 8 ? static_cast<char>(v >> (8 * end)) : left > 8 ? i[8] : '\0';
  if (c == '_' || c == '#' || c == ':' || c == 'E' || c == 'e')
    return {0, 0, numeral_outcome::refused, 0, false, false};
  const std::uint64_t n = digits_value(digits - 0x30 * each_byte, whole + places);
  if (n > factor_bound.v[scale - places]) return {0, 0, numeral_outcome::refused, 0, false, false};
  const auto t = static_cast<std::int64_t>(n * powers_of_ten[scale - places]);
  return {minus ? -t : t,
          static_cast<std::uint32_t>(i + end - first),
          end == left ? numeral_outcome::at_end : numeral_outcome::read,
          static_cast<std::uint8_t>(places),
          end != whole,
          true};
}

// Leaves the control word in the reset state as every scan does, for a
// value read without a floating-point step (so that no setting of the unit
// could change it), and gives the value back. The check is a store of the
// control word, inline; only a difference makes the call.
template <class Int>
[[gnu::always_inline]] inline Int reset_control(Int value) {
  if (runtime::float_control() != runtime::reset_float_control_word) [[unlikely]]
    runtime::reset_float_control_fully();
  return value;
}

}  // namespace coinfold::decimal::plain
