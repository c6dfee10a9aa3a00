// The word-at-a-time reading of short plain money literals, inlined into each decimal scanner.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <coinfold/conversions/powers_of_ten.h>
#include <coinfold/conversions/val_util.h>
#include <coinfold/runtime/float_control.h>

namespace coinfold::decimal::plain {

// What read_short made of a literal: read (value and p set), refused (it is
// no plain literal, or its magnitude passes the bound: the extended steps
// decide), or other (the character loop of scan_plain_decimal decides).
enum class shape { read, refused, other };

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

inline std::uint32_t load_four(const char* at) {
  std::uint32_t w;
  std::memcpy(&w, at, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
  return w;
}

// The characters at .. at + min(left, 8) - 1, left >= 4, the rest zero
// bytes: two four-byte loads that overlap when fewer than eight are left.
inline std::uint64_t load_up_to_eight(const char* at, int left) {
  const int m = left < 8 ? left : 8;
  return load_four(at) | std::uint64_t{load_four(at + m - 4)} << (8 * (m - 4));
}

// The top bit of each byte of v that is no decimal digit. No carry crosses a
// byte: each sum is of seven-bit values.
inline std::uint64_t non_digits(std::uint64_t v) {
  const std::uint64_t low = v & (0x7F * each_byte);
  return (v | (low + 0x46 * each_byte) | ~(low + 0x50 * each_byte)) & (0x80 * each_byte);
}

// The number that the digit values in the low count bytes of d spell, the
// first one the most significant; count is 1 .. 8. The digits move to the
// top (zeros before them), then pairs, fours and eights combine, each sum
// fitting its lane.
inline std::uint64_t digits_value(std::uint64_t d, int count) {
  d <<= 8 * (8 - count);
  d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FF;
  d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFF;
  return (d * 10000 + (d >> 32)) & 0xFFFFFFFF;
}

// The literal at p when it has no blanks before it and is an optional sign,
// whole digits, optionally a point and at most scale places, all of it
// within eight characters and four or more characters up to the limit M:
// the common money text, read without a loop or a branch on its length.
// Gives read only where the character loop would give the same value and
// position; the caller then resets the control word (reset_control).
[[gnu::always_inline]] inline shape read_short(std::string_view s, int& p, int max,
                                               std::int32_t scale, std::int64_t& value) {
  if (scale < 0 || scale > max_scale) return shape::other;
  max = bounded_max(s, max);
  int i = p;
  if (i < 0 || max - i < 3) return shape::other;
  const bool minus = s[i] == '-';
  if (minus || s[i] == '+') ++i;
  const int left = max - i + 1;
  if (left < 4) return shape::other;
  const std::uint64_t v = load_up_to_eight(s.data() + i, left);
  const std::uint64_t stops = non_digits(v);
  if (stops == 0) return shape::other;
  const int whole = std::countr_zero(stops) / 8;
  if (whole == 0) return shape::other;
  int places = 0;
  int end = whole;  // the character after the literal
  std::uint64_t digits = v;
  if (static_cast<char>(v >> (8 * whole)) == '.') {
    // The next stop, found beside the first: the stops but the lowest, moved
    // down one byte over a stop in the top bit. With none in the word the
    // places run to its end (8), the literal's end when nothing follows it.
    const std::uint64_t rest = stops & (stops - 1);
    end = std::countr_zero((rest >> 8) | std::uint64_t{1} << 63) / 8 + 1;
    if (end == 8 && left > 8) return shape::other;
    places = end - whole - 1;
    if (places > scale) return shape::other;
    const std::uint64_t below = (std::uint64_t{1} << (8 * whole)) - 1;
    digits = (v & below) | ((v >> 8) & ~below);
  }
  const char c = static_cast<char>(v >> (8 * end - 1) >> 1);  // a zero byte past the word
  if (c == '_' || c == '#' || c == ':' || c == 'E' || c == 'e') return shape::refused;
  const std::uint64_t n = digits_value(digits - 0x30 * each_byte, whole + places);
  if (n > factor_bound.v[scale - places]) return shape::refused;
  const auto t = static_cast<std::int64_t>(n * powers_of_ten[scale - places]);
  value = minus ? -t : t;
  p = i + end;
  return shape::read;
}

// Leaves the control word in the reset state as every scan does, for a
// value read without a floating-point step (so that no setting of the unit
// could change it), and gives the value back. Each scanner calls this last,
// out of line, so that the registers its call needs are saved only here.
template <class Int>
[[gnu::noinline]] Int reset_control(Int value) {
  if (runtime::float_control() != runtime::reset_float_control_word) runtime::reset_float_control();
  return value;
}

}  // namespace coinfold::decimal::plain
